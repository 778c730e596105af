#include "editor/layout/paragraph_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "editor/layout/cell_width.h"
#include "fake_layout.h"

namespace editor::layout {
namespace {

using test_support::CodePointSegmenter;
using test_support::FixedAdvanceMeasurer;
using Rows = std::vector<std::pair<uint64_t, uint64_t>>;

Rows rows_of(const ParagraphLayout& layout) {
    Rows rows;
    for (const VisualLine& line : layout.lines) rows.emplace_back(line.start, line.end);
    return rows;
}

// Every structural promise of a layout, for any input.
void expect_well_formed(const ParagraphLayout& layout, std::string_view text) {
    ASSERT_FALSE(layout.lines.empty());
    EXPECT_EQ(layout.lines.front().start, 0u);
    EXPECT_EQ(layout.lines.back().end, text.size());
    for (size_t r = 0; r < layout.lines.size(); ++r) {
        const VisualLine& line = layout.lines[r];
        if (r > 0) {
            EXPECT_EQ(line.start, layout.lines[r - 1].end) << "row " << r;
        }
        EXPECT_EQ(line.indent, r == 0 ? 0.0f : layout.indent) << "row " << r;
        ASSERT_EQ(line.stop_x.size(), line.stop_byte.size());
        ASSERT_FALSE(line.stop_x.empty());
        EXPECT_EQ(line.stop_x.front(), 0.0f);
        EXPECT_EQ(line.stop_byte.front(), line.start);
        EXPECT_EQ(line.stop_byte.back(), line.end);
        EXPECT_EQ(line.stop_x.back(), line.width);
        if (!text.empty()) {
            EXPECT_GT(line.stop_x.size(), 1u) << "row " << r << " is empty";
        }
    }
}

struct ExampleCase {
    const char* name;
    std::string text;
    double width;
    double space;
    int tab_width;
    WrapIndentMode mode;
    Rows rows;
    std::vector<double> first_row_stops;
    double indent;
};

TEST(ParagraphLayoutTest, ExamplesFromTheWrapRules) {
    const WrapIndentMode None = WrapIndentMode::None, Same = WrapIndentMode::Same, Deep = WrapIndentMode::Deep;
    // Letters advance 10 px.
    const std::vector<ExampleCase> cases = {
        {"empty paragraph", "", 100, 8, 4, None, {{0, 0}}, {0}, 0},
        {"break after the space", "aaa bbb", 50, 10, 4, None, {{0, 4}, {4, 7}}, {0, 10, 20, 30, 40}, 0},
        {"no break opportunity", "abcdefgh", 35, 8, 4, None, {{0, 3}, {3, 6}, {6, 8}}, {0, 10, 20, 30}, 0},
        {"tab at x 0", "\t", 100, 8, 4, None, {{0, 1}}, {0, 32}, 0},
        {"tab at x 10", "a\t", 100, 8, 4, None, {{0, 2}}, {0, 10, 32}, 0},
        {"tab at a stop takes a whole pitch", "    \t", 100, 8, 4, None, {{0, 5}}, {0, 8, 16, 24, 32, 64}, 0},
        {"tab with zero space advance", "\ta", 100, 0, 4, None, {{0, 2}}, {0, 0, 10}, 0},
        {"tab with zero tab width", "\t", 100, 8, 0, None, {{0, 1}}, {0, 8}, 0},
        {"same indent", "    word word", 90, 8, 4, Same, {{0, 9}, {9, 13}}, {0, 8, 16, 24, 32, 42, 52, 62, 72, 80}, 32},
        {"deep indent", "    word word", 200, 8, 4, Deep, {{0, 13}}, {}, 64},
        {"deep indent from a tab", "\tx", 200, 8, 4, Deep, {{0, 2}}, {0, 32, 42}, 64},
        {"indent capped at half the width", "            word word", 100, 8, 4, Same,
         {{0, 12}, {12, 17}, {17, 21}}, {}, 50},
        {"continuation limit is width minus indent", "  aa aa aa", 50, 10, 4, Same,
         {{0, 5}, {5, 8}, {8, 10}}, {}, 20},
        {"zero width", "ab c", 0, 10, 4, None, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {0, 10}, 0},
        {"negative width", "ab", -5, 10, 4, Same, {{0, 1}, {1, 2}}, {0, 10}, 0},
    };
    CodePointSegmenter segmenter;
    for (const ExampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixedAdvanceMeasurer measurer(10, c.space);
        const ParagraphLayout layout = wrap_paragraph(c.text, c.width, measurer, segmenter, c.tab_width, c.mode, false);
        expect_well_formed(layout, c.text);
        EXPECT_EQ(rows_of(layout), c.rows);
        EXPECT_EQ(layout.indent, c.indent);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.measurer_generation, measurer.generation());
        if (!c.first_row_stops.empty()) {
            EXPECT_EQ(layout.lines[0].stop_x, c.first_row_stops);
        }
        EXPECT_EQ(wrap_row_count(c.text, c.width, measurer, segmenter, c.tab_width, c.mode, false),
                  static_cast<int>(c.rows.size()));
    }
}

TEST(ParagraphLayoutTest, EmptyParagraphIsOneEmptyRow) {
    FixedAdvanceMeasurer measurer;
    CodePointSegmenter segmenter;
    const ParagraphLayout layout = wrap_paragraph("", 100, measurer, segmenter, 4, WrapIndentMode::Deep, true);
    ASSERT_EQ(layout.lines.size(), 1u);
    const VisualLine& row = layout.lines[0];
    EXPECT_EQ(row.start, 0u);
    EXPECT_EQ(row.end, 0u);
    EXPECT_EQ(row.width, 0.0f);
    EXPECT_EQ(row.indent, 0.0f);
    EXPECT_EQ(row.stop_x, std::vector<double>{0});
    EXPECT_EQ(row.stop_byte, std::vector<uint64_t>{0});
}

TEST(ParagraphLayoutTest, ClusterWiderThanTheWidthSitsAlone) {
    FixedAdvanceMeasurer measurer;
    measurer.set_advance("W", 100);
    CodePointSegmenter segmenter;
    const ParagraphLayout layout = wrap_paragraph("aWa", 50, measurer, segmenter, 4, WrapIndentMode::None, false);
    EXPECT_EQ(rows_of(layout), (Rows{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(layout.lines[1].width, 100.0f);
}

TEST(ParagraphLayoutTest, ClustersAfterTheBreakCarryOverAndAreMeasuredAgain) {
    // The tab after the break is measured at x 10 on the first attempt and at
    // x 0 in the new row.
    FixedAdvanceMeasurer measurer(10, 8);
    CodePointSegmenter segmenter;
    const ParagraphLayout layout = wrap_paragraph("aa ab\tcd", 60, measurer, segmenter, 4, WrapIndentMode::None, false);
    expect_well_formed(layout, "aa ab\tcd");
    EXPECT_EQ(rows_of(layout), (Rows{{0, 3}, {3, 8}}));
    EXPECT_EQ(layout.lines[1].stop_x, (std::vector<double>{0, 10, 20, 32, 42, 52}));
}

TEST(ParagraphLayoutTest, CellGridUsesCellWidths) {
    FixedAdvanceMeasurer measurer(99, 8);  // the measured advance must not be used
    CodePointSegmenter segmenter;
    const std::string text = "a\xE4\xB8\xAD\xCC\x81";  // a, U+4E2D, U+0301
    const ParagraphLayout layout = wrap_paragraph(text, 100, measurer, segmenter, 4, WrapIndentMode::None, true);
    EXPECT_EQ(layout.lines[0].stop_x, (std::vector<double>{0, 8, 24, 24}));
}

// The wrap rules applied literally to a fully segmented paragraph.
Rows reference_rows(std::string_view text, double width, const IWidthMeasurer& m, const IGraphemeSegmenter& seg,
                    int tab, bool cell_grid, double indent) {
    std::vector<GraphemeInfo> all;
    seg.segment(text, all);
    auto adv = [&](size_t k, double x) -> double {
        std::string_view c = text.substr(all[k].offset, all[k].length);
        if (c == "\t") {
            double pitch = m.space_advance() * static_cast<double>(tab);
            return pitch <= 0 ? m.space_advance() : std::floor(x / pitch) * pitch + pitch - x;
        }
        if (cell_grid) return static_cast<double>(cells_for_cluster(c)) * m.space_advance();
        return m.advance(c);
    };
    Rows rows;
    size_t row_first = 0;
    double limit = width;
    double x = 0;
    long candidate = -1;
    for (size_t i = 0; i < all.size();) {
        const double before = x;
        x += adv(i, x);
        if (before > 0 && x > limit) {
            const size_t take_end = candidate >= 0 ? static_cast<size_t>(candidate) + 1 : i;
            rows.emplace_back(all[row_first].offset, all[take_end - 1].offset + all[take_end - 1].length);
            row_first = take_end;
            limit = width - indent;
            x = 0;
            for (size_t k = row_first; k < i; ++k) x += adv(k, x);
            candidate = -1;
            continue;
        }
        if (all[i].break_after) candidate = static_cast<long>(i);
        ++i;
    }
    rows.emplace_back(row_first < all.size() ? all[row_first].offset : 0, text.size());
    return rows;
}

std::string random_text(std::mt19937& rng, size_t max_len) {
    static const std::vector<std::string> atoms = {
        "a", "b", "x", " ", " ", "\t", "\xC3\xA9", "\xE4\xB8\xAD", "\xCC\x81", "\xF0\x9F\x98\x80",
        "\xFF", "\x80", "\xC3", "\xE2\x82", "\xEF\xB8\x8F", "W", "  "};
    std::uniform_int_distribution<size_t> len_dist(0, max_len), atom_dist(0, atoms.size() - 1);
    std::string text;
    for (size_t n = len_dist(rng); n > 0; --n) text += atoms[atom_dist(rng)];
    return text;
}

TEST(ParagraphLayoutTest, RowCountAlwaysAgreesWithTheLayout) {
    std::mt19937 rng(20240611);
    FixedAdvanceMeasurer measurers[] = {FixedAdvanceMeasurer(10, 8), FixedAdvanceMeasurer(7, 0),
                                        FixedAdvanceMeasurer(0, 5), FixedAdvanceMeasurer(12, 12)};
    for (auto& m : measurers) m.set_advance("W", 45);
    CodePointSegmenter segmenter;
    const double widths[] = {-20, 0, 1, 9.5f, 30, 64, 100, 250, 1e6f};
    const uint64_t chunks[] = {1, 2, 3, 7, 64, kWrapChunkBytes};
    for (int iter = 0; iter < 3000; ++iter) {
        const std::string text = random_text(rng, 60);
        const double width = widths[rng() % std::size(widths)];
        const int tab = static_cast<int>(rng() % 10) - 1;
        const auto mode = static_cast<WrapIndentMode>(rng() % 4);  // 3 is no mode: no indent
        const bool grid = rng() % 2 == 0;
        const uint64_t chunk = chunks[rng() % std::size(chunks)];
        const IWidthMeasurer& m = measurers[rng() % std::size(measurers)];
        SCOPED_TRACE(testing::Message() << "iter " << iter << " width " << width << " tab " << tab << " mode "
                                        << static_cast<int>(mode) << " grid " << grid << " chunk " << chunk);
        const ParagraphLayout layout = detail::wrap_paragraph_chunked(text, width, m, segmenter, tab, chunk, mode, grid);
        expect_well_formed(layout, text);
        EXPECT_EQ(detail::wrap_row_count_chunked(text, width, m, segmenter, tab, chunk, mode, grid),
                  static_cast<int>(layout.lines.size()));
        EXPECT_EQ(wrap_row_count(text, width, m, segmenter, tab, mode, grid),
                  static_cast<int>(wrap_paragraph(text, width, m, segmenter, tab, mode, grid).lines.size()));
        if (chunk >= text.size()) {
            EXPECT_EQ(rows_of(layout), reference_rows(text, width, m, segmenter, tab, grid, layout.indent));
        }
        if (width <= 0) {
            for (const VisualLine& line : layout.lines) {
                int positive = 0;
                for (size_t k = 1; k < line.stop_x.size(); ++k) positive += line.stop_x[k] > line.stop_x[k - 1];
                EXPECT_LE(positive, 1);
            }
        }
    }
}

// Records every piece it is given, and allows a break after every cluster
// but the last of its input.
class RecordingSegmenter : public IGraphemeSegmenter {
public:
    mutable std::vector<std::string> pieces;
    void segment(std::string_view text, std::vector<GraphemeInfo>& out) const override {
        pieces.emplace_back(text);
        CodePointSegmenter().segment(text, out);
        for (size_t k = 0; k + 1 < out.size(); ++k) out[k].break_after = true;
    }
};

bool is_whole_utf8(std::string_view s) {
    for (size_t pos = 0; pos < s.size();) {
        const size_t len = CodePointSegmenter::sequence_length(s, pos);
        if (len == 1 && static_cast<unsigned char>(s[pos]) >= 0x80) return false;
        pos += len;
    }
    return true;
}

TEST(ParagraphLayoutTest, PiecesEndOnCodePointBoundaries) {
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80 b\xE4\xB8\xAD\xE4\xB8\xAD\xC3\xA9\xF0\x9F\x98\x80x";
    ASSERT_TRUE(is_whole_utf8(text));
    FixedAdvanceMeasurer measurer;
    for (uint64_t chunk = 0; chunk <= 9; ++chunk) {
        SCOPED_TRACE(chunk);
        RecordingSegmenter segmenter;
        const ParagraphLayout layout =
            detail::wrap_paragraph_chunked(text, 35, measurer, segmenter, 4, chunk, WrapIndentMode::None, false);
        expect_well_formed(layout, text);
        std::string joined;
        for (const std::string& piece : segmenter.pieces) {
            EXPECT_TRUE(is_whole_utf8(piece)) << "piece split a code point";
            EXPECT_LE(piece.size(), std::max<uint64_t>(chunk, 1) + 3);
            joined += piece;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST(ParagraphLayoutTest, RowNeverBreaksAtAPieceEndByPreference) {
    FixedAdvanceMeasurer measurer;
    RecordingSegmenter segmenter;
    // Three clusters fit. Whole, the last break before the overflow is after
    // the third cluster; cut in pieces of three, that cluster ends a piece.
    const auto whole = detail::wrap_paragraph_chunked("aaaaaa", 35, measurer, segmenter, 4, 100,
                                                      WrapIndentMode::None, false);
    const auto pieces = detail::wrap_paragraph_chunked("aaaaaa", 35, measurer, segmenter, 4, 3,
                                                       WrapIndentMode::None, false);
    EXPECT_EQ(whole.lines[0].end, 3u);
    EXPECT_EQ(pieces.lines[0].end, 2u);
}

TEST(ParagraphLayoutTest, ParagraphLongerThanOnePieceIsSegmentedInPieces) {
    std::string text;
    while (text.size() < kWrapChunkBytes * 2 + 100) text += "word \xE4\xB8\xAD ";
    FixedAdvanceMeasurer measurer;
    RecordingSegmenter segmenter;
    const ParagraphLayout layout = wrap_paragraph(text, 400, measurer, segmenter, 4, WrapIndentMode::None, false);
    expect_well_formed(layout, text);
    EXPECT_EQ(segmenter.pieces.size(), 3u);
    for (const std::string& piece : segmenter.pieces) EXPECT_LE(piece.size(), kWrapChunkBytes + 3);
    EXPECT_EQ(wrap_row_count(text, 400, measurer, segmenter, 4, WrapIndentMode::None, false),
              static_cast<int>(layout.lines.size()));
}

TEST(ParagraphLayoutTest, InvalidUtf8LaysOut) {
    const std::string text = "\xFF\xFE\x80\x80\x80\x80\x80 \xC3 \xE2\x82 \xF8\x88\x80\x80\x80 \xED\xA0\x80 ok";
    FixedAdvanceMeasurer measurer;
    CodePointSegmenter segmenter;
    for (bool grid : {false, true}) {
        for (uint64_t chunk : {1u, 2u, 5u, 1000u}) {
            const auto layout =
                detail::wrap_paragraph_chunked(text, 30, measurer, segmenter, 4, chunk, WrapIndentMode::Same, grid);
            expect_well_formed(layout, text);
            EXPECT_EQ(detail::wrap_row_count_chunked(text, 30, measurer, segmenter, 4, chunk, WrapIndentMode::Same,
                                                     grid),
                      static_cast<int>(layout.lines.size()));
        }
    }
}

// Gives one cluster reaching past its text, and optionally one that starts
// beyond it.
class BrokenSegmenter : public IGraphemeSegmenter {
public:
    explicit BrokenSegmenter(bool offset_beyond) : offset_beyond_(offset_beyond) {}
    void segment(std::string_view text, std::vector<GraphemeInfo>& out) const override {
        out.push_back({0, text.size() + 1000, false});
        if (offset_beyond_) out.push_back({text.size() + 1, 1, false});
    }

private:
    bool offset_beyond_;
};

TEST(ParagraphLayoutTest, ClusterRunningPastTheTextIsClamped) {
    FixedAdvanceMeasurer measurer;
    BrokenSegmenter segmenter(false);
    const ParagraphLayout layout =
        detail::wrap_paragraph_chunked("abcdef", 100, measurer, segmenter, 4, 4, WrapIndentMode::None, false);
    expect_well_formed(layout, "abcdef");
    EXPECT_EQ(layout.lines[0].stop_byte, (std::vector<uint64_t>{0, 4, 6}));
}

TEST(ParagraphLayoutTest, ClusterBeyondTheTextRaisesOutOfRange) {
    FixedAdvanceMeasurer measurer;
    BrokenSegmenter segmenter(true);
    EXPECT_THROW(wrap_paragraph("abc", 100, measurer, segmenter, 4, WrapIndentMode::None, false), std::out_of_range);
    EXPECT_THROW(wrap_row_count("abc", 100, measurer, segmenter, 4, WrapIndentMode::None, false), std::out_of_range);
}

TEST(ParagraphLayoutTest, IndentModeNames) {
    EXPECT_EQ(wrap_indent_mode_from_name("same"), WrapIndentMode::Same);
    EXPECT_EQ(wrap_indent_mode_from_name("deep"), WrapIndentMode::Deep);
    EXPECT_EQ(wrap_indent_mode_from_name("none"), WrapIndentMode::None);
    EXPECT_EQ(wrap_indent_mode_from_name("Same"), WrapIndentMode::None);
    EXPECT_EQ(wrap_indent_mode_from_name(""), WrapIndentMode::None);
}

}  // namespace
}  // namespace editor::layout
