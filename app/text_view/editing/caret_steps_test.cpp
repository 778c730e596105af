#include "app/text_view/editing/caret_steps.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "editor/buffer/piece_table.h"

namespace zun_app {
namespace {

using editor::PieceTable;

TEST(CaretSteps, CodePointSteps) {
    // 0 "a", 1-3 U+20AC, 4-7 four stray continuation bytes, 8-9 a truncated
    // 4-byte sequence, 10 "z"; size 11.
    const std::string text = "a\xE2\x82\xAC\x80\x80\x80\x80\xF0\x9Fz";
    const PieceTable table(text);
    struct Case {
        uint64_t pos;
        uint64_t prev;
        uint64_t next;
    };
    for (const Case& c : {
             Case{0, 0, 1},
             Case{1, 0, 4},
             Case{4, 1, 5},    // forward over a stray continuation byte: one byte
             Case{8, 7, 11},   // four continuation bytes before 8: one byte back (never five);
                               // forward as far as the lead says, within the text
             Case{9, 8, 10},
             Case{10, 8, 11},
             Case{11, 10, 11},
             Case{50, 10, 11},
         }) {
        EXPECT_EQ(prev_caret_stop(table, c.pos), c.prev) << c.pos;
        EXPECT_EQ(next_caret_stop(table, c.pos), c.next) << c.pos;
    }
}

TEST(CaretSteps, CrLfIsOneUnit) {
    const PieceTable table(std::string("ab\r\ncd\r\n\r\nx\r"));
    //                                   0 1 2 3 4 5 6 7 8 9 10 11
    EXPECT_EQ(prev_caret_stop(table, 4), 2u);
    EXPECT_EQ(next_caret_stop(table, 2), 4u);
    EXPECT_EQ(prev_caret_stop(table, 10), 8u);
    EXPECT_EQ(next_caret_stop(table, 6), 8u);
    EXPECT_TRUE(is_inside_crlf(table, 3));
    EXPECT_FALSE(is_inside_crlf(table, 2));
    EXPECT_FALSE(is_inside_crlf(table, 12)) << "a lone CR at the end is text";
    EXPECT_EQ(snap_out_of_crlf(table, 3), 2u);
    EXPECT_EQ(snap_out_of_crlf(table, 4), 4u);
    // Backspace and Delete take the pair whole, also from inside it.
    EXPECT_EQ(backspace_span(table, 4), (ByteSpan{2, 4}));
    EXPECT_EQ(delete_span(table, 2), (ByteSpan{2, 4}));
    EXPECT_EQ(backspace_span(table, 3), (ByteSpan{2, 4}));
    EXPECT_EQ(delete_span(table, 3), (ByteSpan{2, 4}));
    EXPECT_EQ(backspace_span(table, 12), (ByteSpan{11, 12}));
    EXPECT_EQ(delete_span(table, 12), (ByteSpan{12, 12}));
    EXPECT_EQ(backspace_span(table, 0), (ByteSpan{0, 0}));
}

TEST(CaretSteps, LineContentEnds) {
    const PieceTable table(std::string("ab\r\ncd\n\r\n\r\r\nlast\r"));
    const std::vector<uint64_t> expected{2, 6, 7, 10, 17};
    ASSERT_EQ(table.line_count(), expected.size());
    for (uint32_t line = 0; line < expected.size(); ++line) EXPECT_EQ(line_content_end(table, line), expected[line]) << line;
}

TEST(CaretSteps, NoStopEverSplitsACrLfPair) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i % 3 == 0 ? "w\xC3\xA9rd \t" : i % 3 == 1 ? "" : "x_y, z") + std::string("\r\n");
    text += "\r\r\n\r";
    const PieceTable table(text);
    for (uint64_t pos = 0; pos <= text.size(); ++pos) {
        for (uint64_t stop : {prev_caret_stop(table, pos), next_caret_stop(table, pos)}) {
            EXPECT_FALSE(is_inside_crlf(table, stop)) << "from " << pos;
        }
        for (const ByteSpan& span : {backspace_span(table, pos), delete_span(table, pos)}) {
            EXPECT_FALSE(is_inside_crlf(table, span.start)) << pos;
            EXPECT_FALSE(is_inside_crlf(table, span.end)) << pos;
        }
    }
}

TEST(CaretSteps, ColumnsThroughTabsAndWindows) {
    const PieceTable table(std::string("\ta\tb\xC3\xA9z\n"));
    // TAB to 4, "a" 5, TAB to 8, "b" 9, U+00E9 10, "z" 11.
    const std::vector<std::pair<uint64_t, int>> columns{{0, 0}, {1, 4}, {2, 5}, {3, 8}, {4, 9}, {6, 10}, {7, 11}};
    for (const auto& [pos, column] : columns) {
        EXPECT_EQ(visual_column_at(table, 0, pos, 4), column) << pos;
        EXPECT_EQ(offset_of_visual_column(table, 0, 7, column, 4), pos) << column;
    }
    EXPECT_EQ(offset_of_visual_column(table, 0, 7, 2, 4), 0u) << "inside the TAB's span: before the TAB";
    EXPECT_EQ(offset_of_visual_column(table, 0, 7, 99, 4), 7u);

    // Far into a long ASCII line the column is still exact, and the walk
    // reads a window only.
    const std::string row(3u << 20, 'k');
    const PieceTable wide(row + "\n" + row);
    const uint64_t second = row.size() + 1;
    for (uint64_t col : {uint64_t{70000}, uint64_t{2000003}, uint64_t{3u << 20}}) {
        EXPECT_EQ(visual_column_at(wide, 0, col, 4), static_cast<int>(col));
        EXPECT_EQ(offset_of_visual_column(wide, second, second + row.size(), static_cast<int>(col), 4), second + col);
    }
}

TEST(CaretSteps, WordSearchesStayInAWindow) {
    const PieceTable table(std::string("  foo_bar, \xC3\xA9t\xC3\xA9 ;"));
    EXPECT_EQ(word_start_before(table, 0, 10), 2u);
    EXPECT_EQ(word_start_before(table, 0, 16), 11u);
    EXPECT_EQ(word_start_before(table, 0, 2), 0u);
    EXPECT_EQ(word_start_before(table, 5, 7), 5u) << "never before the line start";
    EXPECT_EQ(word_end_after(table, 0, 18), 9u);
    EXPECT_EQ(word_end_after(table, 9, 18), 16u);
    EXPECT_EQ(word_end_after(table, 16, 18), 18u);
    EXPECT_EQ(word_end_after(table, 4, 6), 6u) << "never after the content end";

    // One word of 1 MiB: a move covers at most the window, on a code
    // point boundary.
    std::string word;
    while (word.size() < (1u << 20)) word += "\xC3\xA9";
    const PieceTable long_word(" " + word + " ");
    const uint64_t end = word_end_after(long_word, 1, 1 + word.size());
    EXPECT_GT(end, 1u + kCaretWindowBytes - 4);
    EXPECT_LE(end, 1u + kCaretWindowBytes);
    EXPECT_EQ((end - 1) % 2, 0u);
    const uint64_t start = word_start_before(long_word, 0, 1 + word.size());
    EXPECT_GE(start, 1u + word.size() - kCaretWindowBytes);
    EXPECT_EQ((start - 1) % 2, 0u);
}

TEST(CaretSteps, ClusterStepsKeepSequencesWhole) {
    const QtGraphemeSegmenter segmenter;
    // Family emoji (ZWJ sequence), a skin-toned hand, e + combining acute.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string flag = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string accented = "e\xCC\x81";
    const std::string text = "a" + family + "b" + flag + accented + "\r\nz";
    const editor::PieceTable table(text);
    std::vector<uint64_t> stops = {0};
    for (uint64_t at = 0; at < table.size();) stops.push_back(at = next_cluster_stop(table, segmenter, at));
    const uint64_t b = 1 + family.size();
    const std::vector<uint64_t> want = {0, 1, b, b + 1, b + 1 + flag.size(), b + 1 + flag.size() + accented.size(),
                                        text.size() - 1, text.size()};
    EXPECT_EQ(stops, want);
    for (size_t k = 1; k < want.size(); ++k) EXPECT_EQ(prev_cluster_stop(table, segmenter, want[k]), want[k - 1]) << k;
    EXPECT_EQ(delete_cluster_span(table, segmenter, 1), (ByteSpan{1, b}));
    EXPECT_EQ(delete_cluster_span(table, segmenter, text.size() - 2), (ByteSpan{text.size() - 3, text.size() - 1}))
        << "inside the CR LF";
}

TEST(CaretSteps, ClusterStepsEqualCodePointStepsWithoutCombiningText) {
    const QtGraphemeSegmenter segmenter;
    for (const std::string text : {std::string("[\n)\n])\n)\n]"), std::string("a\xC3\xA9\n\n\xE4\xB8\xAD\t(x y)\n"),
                                   std::string("\xF0\x9F\x98\x80\n]\n")}) {
        const editor::PieceTable table(text);
        for (uint64_t at = 0; at <= text.size(); ++at) {
            if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
            EXPECT_EQ(next_cluster_stop(table, segmenter, at), next_caret_stop(table, at)) << at;
            EXPECT_EQ(prev_cluster_stop(table, segmenter, at), prev_caret_stop(table, at)) << at;
        }
    }
}

}  // namespace
}  // namespace zun_app
