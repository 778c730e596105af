#include "lsp_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lsp::LspRange;

struct Expected {
    uint64_t line, column, length;
    uint32_t severity;
};

TEST(LspDiagnosticsTest, RangesBecomeByteColumnsOfTheTextSent) {
    struct Case {
        const char* what;
        std::string text;
        LspRange range;
        std::optional<Expected> record;
    };
    const std::string long_lines = "l0\nl1\nl2\n    xyz abc\nl4\nl5\nl6\nl7\n";
    const Case cases[] = {
        {"nothing at 0:0-0:0", "abc", {0, 0, 0, 0, 1}, std::nullopt},
        {"the first character", "abc", {0, 0, 0, 1, 1}, Expected{0, 0, 1, 0}},
        {"a two-byte letter", "aéb", {0, 1, 0, 2, 1}, Expected{0, 1, 2, 0}},
        {"after an emoji", "😀x", {0, 2, 0, 3, 2}, Expected{0, 4, 1, 1}},
        {"inside a surrogate pair", "😀x", {0, 1, 0, 3, 1}, Expected{0, 4, 1, 0}},
        {"CJK", "日本語です", {0, 1, 0, 3, 1}, Expected{0, 3, 6, 0}},
        {"right to left", "שלום עולם", {0, 5, 0, 9, 1}, Expected{0, 9, 8, 0}},
        {"several lines are cut at the first", long_lines, {3, 5, 7, 2, 1}, Expected{3, 5, 6, 0}},
        {"a start past the line", "ab\ncd", {0, 40, 0, 50, 1}, Expected{0, 2, 1, 0}},
        {"an end before the start", "abcdef", {0, 4, 0, 2, 2}, Expected{0, 4, 1, 1}},
        {"the empty last line", "ab\n", {1, 0, 1, 0, 1}, Expected{1, 0, 1, 0}},
        {"the line after it", "ab\n", {2, 0, 2, 1, 1}, std::nullopt},
        {"a negative line", "ab", {-1, 0, 0, 1, 1}, std::nullopt},
        {"a negative character ends at the line's end", "abc", {0, -1, 0, 3, 1}, Expected{0, 3, 1, 0}},
        {"CR LF: the CR is not in the line", "int x\r\nint y\r\n", {0, 4, 0, 400, 1}, Expected{0, 4, 1, 0}},
        {"CR LF: the whole line", "int x\r\nnext", {0, 0, 0, 400, 2}, Expected{0, 0, 5, 1}},
        {"a CR at the very end", "abc\r", {0, 0, 0, 9, 1}, Expected{0, 0, 3, 0}},
        {"information", "abc", {0, 0, 0, 1, 3}, std::nullopt},
        {"a hint", "abc", {0, 0, 0, 1, 4}, std::nullopt},
        {"an unknown severity", "abc", {0, 0, 0, 1, 0}, std::nullopt},
        {"no text at all", "", {0, 0, 0, 1, 1}, Expected{0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const auto record = lsp::to_diagnostic(lsp::split_lines(c.text), c.range);
        ASSERT_EQ(record.has_value(), c.record.has_value()) << c.what;
        if (!record) continue;
        EXPECT_EQ(record->line, c.record->line) << c.what;
        EXPECT_EQ(record->column, c.record->column) << c.what;
        EXPECT_EQ(record->length, c.record->length) << c.what;
        EXPECT_EQ(record->severity, c.record->severity) << c.what;
        EXPECT_EQ(record->reserved, 0u) << c.what;
    }
}

TEST(LspDiagnosticsTest, LinesAreCutAtLineFeeds) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(lsp::split_lines(""), (Lines{""}));
    EXPECT_EQ(lsp::split_lines("a\n"), (Lines{"a", ""}));
    EXPECT_EQ(lsp::split_lines("a\r\nb\rc\r"), (Lines{"a", "b\rc"}));
    EXPECT_EQ(lsp::split_lines("\n\n"), (Lines{"", "", ""}));
}

TEST(LspDiagnosticsTest, LongLinesAreWalkedByLeadBytes) {
    std::string line;
    for (int i = 0; i < 100000; ++i) line += "ж😀";  // 2 + 4 bytes, 1 + 2 units
    EXPECT_EQ(lsp::utf16_to_byte(line, 3 * 50000), 6u * 50000);
    EXPECT_EQ(lsp::utf16_to_byte(line, 3 * 50000 + 2), 6u * 50000 + 6);  // the pair's second half lands after it
    EXPECT_EQ(lsp::utf16_to_byte(line, ~uint64_t{0}), line.size());
    EXPECT_EQ(lsp::utf16_to_byte("\x80\x80\xF0", 3), 3u);  // a cut sequence never reads past the line
}

TEST(LspDiagnosticsTest, ReportsAreReadWithTheirDefaults) {
    const QByteArray body = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{
        "uri":"file:///tmp/a%20b/%C3%A9.cpp","version":3,"diagnostics":[
        {"range":{"start":{"line":2,"character":5},"end":{"line":2,"character":9}},"severity":2,"message":"w"},
        {"range":{"start":{"line":1,"character":1},"end":{"line":1,"character":2}},"message":"no severity"},
        {"range":{"start":{"line":1.5,"character":"x"},"end":{"line":4294967296,"character":-3}},"severity":1},
        {"message":"no range"}]}})";
    const lsp::PublishDiagnostics report = lsp::parse_publish_diagnostics(body);
    ASSERT_TRUE(report.is_report);
    EXPECT_EQ(report.uri, "file:///tmp/a%20b/%C3%A9.cpp");
    ASSERT_EQ(report.diagnostics.size(), 4u);
    EXPECT_EQ(report.diagnostics[0].start_line, 2);
    EXPECT_EQ(report.diagnostics[0].end_character, 9);
    EXPECT_EQ(report.diagnostics[0].severity, 2);
    EXPECT_EQ(report.diagnostics[1].severity, 1);
    EXPECT_EQ(report.diagnostics[2].start_line, 0);
    EXPECT_EQ(report.diagnostics[2].start_character, 0);
    EXPECT_EQ(report.diagnostics[2].end_line, 0);
    EXPECT_EQ(report.diagnostics[2].end_character, -3);
    const std::vector<EditorDiagnostic> records = lsp::convert_report(report, "line zero\nline one\nline two is here\n");
    ASSERT_EQ(records.size(), 3u);  // the one without a range is the all-zero range
    EXPECT_EQ(records[0].severity, EDITOR_DIAGNOSTIC_WARNING);
    EXPECT_EQ(records[1].severity, EDITOR_DIAGNOSTIC_ERROR);

    for (const char* other : {"", "[]", "not json", R"({"method":"textDocument/publishdiagnostics"})",
                              R"({"id":1,"result":{}})", R"({"method":"window/logMessage","params":{}})"})
        EXPECT_FALSE(lsp::parse_publish_diagnostics(other).is_report) << other;
    const auto empty = lsp::parse_publish_diagnostics(R"({"method":"textDocument/publishDiagnostics"})");
    EXPECT_TRUE(empty.is_report);
    EXPECT_TRUE(empty.diagnostics.empty());
}

}  // namespace
