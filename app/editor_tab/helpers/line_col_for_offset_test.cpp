#include "app/editor_tab/helpers/line_col_for_offset.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "fragmented_piece_table.h"

namespace zun_app {
namespace {

// The rule spelled out over a copy of the text: lines split at LF, every
// byte that is not 0x80..0xBF one column.
std::pair<int, int> expected(const std::string& text, uint64_t offset) {
    offset = std::min<uint64_t>(offset, text.size());
    int line = 1;
    int column = 1;
    for (uint64_t i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0u) != 0x80u) {
            ++column;
        }
    }
    return {line, column};
}

std::string text_of(const editor::Document& document) { return document.table.substr(0, document.table.size()); }

TEST(LineColForOffset, Table) {
    const std::string long_line(300000, 'q');
    std::string cyrillic_line;
    for (int i = 0; i < 100000; ++i) cyrillic_line += "ж";
    struct Row {
        const char* what;
        std::string text;
        uint64_t offset;
        std::pair<int, int> line_col;
    };
    const Row rows[] = {
        {"offset 0 of an empty document", "", 0, {1, 1}},
        {"offset 0", "abc\ndef", 0, {1, 1}},
        {"past the end", "abc\ndé", 99, {2, 3}},
        {"past the end after a final LF", "abc\n", 1000, {2, 1}},
        {"just after an LF", "ab\ncd", 3, {2, 1}},
        {"before the LF", "ab\ncd", 2, {1, 3}},
        {"after CR LF kept as bytes", "ab\r\ncd", 4, {2, 1}},
        {"between CR and LF", "ab\r\ncd", 3, {1, 4}},
        {"after a two-byte letter", "éa", 2, {1, 2}},
        {"inside a two-byte letter", "éa", 1, {1, 2}},
        {"after an emoji", "😀x", 4, {1, 2}},
        {"after CJK", "日本語\n中文", 9, {1, 4}},
        {"right-to-left", "x\nשלום עולם", 2 + 8, {2, 5}},
        {"a tab is one column", "\t\tx", 2, {1, 3}},
        {"invalid lead bytes count one each", "\xff\xfe\xc0" "a", 4, {1, 5}},
        {"stray continuation bytes count none", "\x80\xbf" "a", 3, {1, 2}},
        {"a line of 300k bytes", "x\n" + long_line, 2 + long_line.size(), {2, 300001}},
        {"a line of 100k two-byte letters", cyrillic_line + "\nz", cyrillic_line.size(), {1, 100001}},
    };
    for (const Row& row : rows) {
        editor::Document document;
        document.table = editor::PieceTable(row.text);  // the bytes as they are, CR included
        EXPECT_EQ(line_col_for_offset(document, row.offset), row.line_col) << row.what;
        // The same text in many pieces, so that the counting crosses chunks.
        editor::Document fragmented;
        fragmented.table = test_support::fragmented_piece_table(row.text, 3, 7);
        EXPECT_EQ(line_col_for_offset(fragmented, row.offset), row.line_col) << row.what << " (fragmented)";
    }
}

// A loaded CR LF file is normalised to LF; the positions follow that text.
TEST(LineColForOffset, NormalisedCrLfText) {
    editor::Document document;
    document.replace_all("первая\r\nвторая\r\n");
    EXPECT_EQ(document.eol, editor::EolKind::Crlf);
    EXPECT_EQ(line_col_for_offset(document, 13), (std::pair{2, 1}));
    EXPECT_EQ(line_col_for_offset(document, 12), (std::pair{1, 7}));
}

// Carets moving, typing and deleting, undo and redo, a second document in
// between and a reload: every answer, continued or counted afresh, is the
// rule's answer over the current text.
TEST(LineColForOffset, ContinuedAnswersStayExact) {
    std::mt19937 rng(23);
    const char* const kInserts[] = {"a", "é", "😀", "\n", "日本", "xyz\nq", "\t", "\xff"};
    std::string start;
    for (int i = 0; i < 3000; ++i) start += i % 97 == 0 ? "\n" : (i % 3 ? "ж" : "w");
    editor::Document document;
    document.replace_all(start);
    editor::Document other;
    other.replace_all("other\ndocument ünd more");
    uint64_t caret = document.table.size() / 2;
    for (int step = 0; step < 3000; ++step) {
        const uint32_t action = rng() % 12;
        const uint64_t size = document.table.size();
        if (action < 4) {
            // Type at the caret.
            const std::string text = kInserts[rng() % 8];
            document.insert(caret, text, 1);
            caret += text.size();
        } else if (action < 6) {
            if (caret > 0) {
                const uint64_t n = std::min<uint64_t>(caret, 1 + rng() % 3);
                document.erase(caret - n, n, 2);
                caret -= n;
            }
        } else if (action == 6) {
            document.insert(rng() % (size + 1), "edit elsewhere é\n", 0);
        } else if (action == 7) {
            if (rng() % 2) {
                document.undo();
            } else {
                document.redo();
            }
        } else if (action == 8) {
            const uint64_t offset = rng() % (other.table.size() + 3);
            ASSERT_EQ(line_col_for_offset(other, offset), expected(text_of(other), offset));
        } else if (action == 9 && step % 500 == 9) {
            document.replace_all(text_of(document) + "reloaded ü");
        } else {
            // Move the caret a little or jump.
            caret = rng() % 4 ? caret + rng() % 7 - 3 : rng() % (size + 1);
        }
        caret = std::min<uint64_t>(caret, document.table.size());
        ASSERT_EQ(line_col_for_offset(document, caret), expected(text_of(document), caret)) << "step " << step;
    }
}

// An untitled document that never loaded anything and a new one made in its
// place (most likely at the same address) with text in the same places of
// its own buffer: the second is counted afresh.
TEST(LineColForOffset, ANewDocumentInThePlaceOfAnOldOneIsCountedAfresh) {
    std::optional<editor::Document> document;
    document.emplace();
    document->insert(0, "éééé", 0);
    EXPECT_EQ(line_col_for_offset(*document, 8), (std::pair{1, 5}));
    document.reset();
    document.emplace();
    document->insert(0, "abcdefgh", 0);
    EXPECT_EQ(line_col_for_offset(*document, 8), (std::pair{1, 9}));
    document->insert(8, "é", 0);
    EXPECT_EQ(line_col_for_offset(*document, 10), (std::pair{1, 10}));
}

// Lines and columns of more than two billion clamp instead of wrapping.
TEST(LineColForOffset, NumbersSaturateAtTheLargestInt) {
    const std::pair<uint64_t, int> rows[] = {
        {0, 1},
        {41, 42},
        {uint64_t{INT_MAX} - 2, INT_MAX - 1},
        {uint64_t{INT_MAX} - 1, INT_MAX},
        {uint64_t{INT_MAX}, INT_MAX},
        {uint64_t{UINT32_MAX}, INT_MAX},
        {uint64_t{1} << 40, INT_MAX},
        {UINT64_MAX, INT_MAX},
    };
    for (const auto& [zero_based, one_based] : rows) EXPECT_EQ(one_based_saturated(zero_based), one_based) << zero_based;
}

}  // namespace
}  // namespace zun_app
