// Reading the server's bodies. The reports of a large file carry thousands
// of diagnostics, so they are parsed with simdjson, which reads them several
// times faster than Qt's JSON classes.
#include <simdjson.h>

#include <cmath>
#include <limits>

#include "lsp_diagnostics.h"

namespace lsp {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// A JSON integer within the 32-bit range, else `fallback`.
int64_t int32_of(const simdjson::simdjson_result<element>& value, int64_t fallback) {
    if (value.error()) return fallback;
    const element number = value.value_unsafe();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    switch (number.type()) {
        case element_type::INT64: {
            const int64_t n = number.get_int64().value_unsafe();
            return n >= kMin && n <= kMax ? n : fallback;
        }
        case element_type::UINT64: return fallback;  // beyond int64, so beyond 32 bits
        case element_type::DOUBLE: {
            const double d = number.get_double().value_unsafe();
            return d == std::floor(d) && d >= static_cast<double>(kMin) && d <= static_cast<double>(kMax)
                       ? static_cast<int64_t>(d)
                       : fallback;
        }
        default: return fallback;
    }
}

using Member = simdjson::simdjson_result<element>;

std::string_view string_of(const Member& value) {
    std::string_view text;
    if (!value.error() && value.value_unsafe().is_string()) text = value.value_unsafe().get_string().value_unsafe();
    return text;
}

// Looking a member up in a result that failed, or in a value that is not an
// object, gives an error result, so missing and mistyped parts read as absent.
void read_report(const Member& message, PublishDiagnostics& report) {
    if (string_of(message["method"]) != "textDocument/publishDiagnostics") return;
    report.is_report = true;
    const Member params = message["params"];
    report.uri = std::string(string_of(params["uri"]));
    const Member items = params["diagnostics"];
    if (items.error() || !items.value_unsafe().is_array()) return;
    const simdjson::dom::array list = items.value_unsafe().get_array().value_unsafe();
    for (const element item : list) {
        const Member diagnostic{element(item)};
        const Member start = diagnostic["range"]["start"];
        const Member end = diagnostic["range"]["end"];
        LspRange read;
        read.start_line = int32_of(start["line"], 0);
        read.start_character = int32_of(start["character"], 0);
        read.end_line = int32_of(end["line"], 0);
        read.end_character = int32_of(end["character"], 0);
        const Member severity = diagnostic["severity"];
        read.severity = severity.error() == simdjson::NO_SUCH_FIELD ? 1 : static_cast<int>(int32_of(severity, 0));
        report.diagnostics.push_back(read);
    }
}

}  // namespace

struct MessageReader::Parser {
    simdjson::dom::parser parser;
};

MessageReader::MessageReader() : parser_(std::make_unique<Parser>()) {}
MessageReader::~MessageReader() = default;

Incoming MessageReader::read(const QByteArray& body) {
    Incoming incoming;
    element document;
    if (parser_->parser.parse(body.constData(), static_cast<size_t>(body.size())).get(document) != simdjson::SUCCESS ||
        !document.is_object())
        return incoming;
    const Member message{element(document)};
    const Member id = message["id"];
    if (!id.error()) {
        const int64_t value = int32_of(id, std::numeric_limits<int64_t>::min());
        if (value != std::numeric_limits<int64_t>::min()) incoming.id = value;
    }
    incoming.has_method = !message["method"].error();
    incoming.has_result = !message["result"].error();
    const Member error = message["error"];
    if (!error.error()) incoming.error = simdjson::minify(error.value_unsafe());
    read_report(message, incoming.report);
    return incoming;
}

PublishDiagnostics parse_publish_diagnostics(const QByteArray& body) {
    MessageReader reader;
    return reader.read(body).report;
}

}  // namespace lsp
