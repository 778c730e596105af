// Diagnostics reports of a language server made records of the plug-in ABI:
// zero-based lines and UTF-16 columns become byte columns and lengths in the
// text last sent for the document. Only errors and warnings are kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>

#include "editor_plugin_api.h"

namespace lsp {

struct LspRange {
    int64_t start_line = 0;
    int64_t start_character = 0;
    int64_t end_line = 0;
    int64_t end_character = 0;
    int severity = 1;
};

struct PublishDiagnostics {
    std::string uri;
    std::vector<LspRange> diagnostics;
    bool is_report = false;  // the body was a textDocument/publishDiagnostics notification
};

PublishDiagnostics parse_publish_diagnostics(const QByteArray& body);

// A body from the server, read once: whether it answers a request and how,
// or the report it carries.
struct Incoming {
    std::optional<int64_t> id;  // a 32-bit integer "id"
    bool has_method = false;    // a request or notification, not an answer
    bool has_result = false;
    std::string error;          // the "error" member, as compact JSON
    PublishDiagnostics report;
};

// Reads bodies with one parser whose buffers are kept between bodies (the
// server's reports come one after another).
class MessageReader {
public:
    MessageReader();
    ~MessageReader();
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // A body that is not valid JSON, or not an object, reads as an empty one.
    Incoming read(const QByteArray& body);

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

// LSP 1 (Error) → 0, 2 (Warning) → 1; anything else drops the diagnostic.
bool map_severity(int lsp_severity, uint32_t& severity);

// The byte offset in `line` after `units` UTF-16 code units, reading only
// lead bytes; never past the line's end.
uint64_t utf16_to_byte(std::string_view line, uint64_t units);

// The text cut at every LF, a CR before the LF (or at the very end) left
// out; the piece after the last LF is a line too.
std::vector<std::string_view> split_lines(std::string_view text);

std::optional<EditorDiagnostic> to_diagnostic(const std::vector<std::string_view>& lines, const LspRange& range);

// Every diagnostic of `report` that survives, in the report's order.
std::vector<EditorDiagnostic> convert_report(const PublishDiagnostics& report, std::string_view text);

}  // namespace lsp
