#include "lsp_diagnostics.h"


#include <algorithm>

namespace lsp {

bool map_severity(int lsp_severity, uint32_t& severity) {
    if (lsp_severity == 1) severity = EDITOR_DIAGNOSTIC_ERROR;
    else if (lsp_severity == 2) severity = EDITOR_DIAGNOSTIC_WARNING;
    else return false;
    return true;
}

uint64_t utf16_to_byte(std::string_view line, uint64_t units) {
    if (line.empty() || units == 0) return 0;
    uint64_t at = 0;
    uint64_t counted = 0;
    while (at < line.size() && counted < units) {
        const auto lead = static_cast<unsigned char>(line[at]);
        if (lead >= 0xF0) {
            at += 4;
            counted += 2;
        } else if (lead >= 0xE0) {
            at += 3;
            counted += 1;
        } else if (lead >= 0xC0) {
            at += 2;
            counted += 1;
        } else {
            at += 1;
            counted += 1;
        }
    }
    return std::min<uint64_t>(at, line.size());
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    for (;;) {
        const size_t lf = text.find('\n', begin);
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end > begin && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(begin, end - begin));
        if (lf == std::string_view::npos) break;
        begin = lf + 1;
    }
    return lines;
}

std::optional<EditorDiagnostic> to_diagnostic(const std::vector<std::string_view>& lines, const LspRange& range) {
    uint32_t severity = 0;
    if (!map_severity(range.severity, severity)) return std::nullopt;
    if (range.start_line == 0 && range.start_character == 0 && range.end_line == 0 && range.end_character == 0)
        return std::nullopt;
    const auto line_index = static_cast<uint64_t>(range.start_line);
    if (line_index >= lines.size()) return std::nullopt;
    const std::string_view line = lines[line_index];
    // A negative character reads as a huge count of units: the line's end.
    const uint64_t start = utf16_to_byte(line, static_cast<uint64_t>(range.start_character));
    const uint64_t column = std::min<uint64_t>(start, line.size());
    const uint64_t end = range.end_line == range.start_line
                             ? std::min<uint64_t>(utf16_to_byte(line, static_cast<uint64_t>(range.end_character)),
                                                  line.size())
                             : line.size();
    EditorDiagnostic record{};
    record.line = line_index;
    record.column = column;
    record.length = start < end ? end - column : 1;
    record.severity = severity;
    record.reserved = 0;
    return record;
}

std::vector<EditorDiagnostic> convert_report(const PublishDiagnostics& report, std::string_view text) {
    std::vector<EditorDiagnostic> records;
    if (report.diagnostics.empty()) return records;
    const std::vector<std::string_view> lines = split_lines(text);
    records.reserve(report.diagnostics.size());
    for (const LspRange& range : report.diagnostics)
        if (auto record = to_diagnostic(lines, range)) records.push_back(*record);
    return records;
}

}  // namespace lsp
