#include "app/text_view/measure/qt_paragraph_shaper.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "app/text_view/measure/cell_snap_cache.h"
#include "app/text_view/measure/font_traits.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/utf16_clusters.h"
#include "app/text_view/measure/qt_width_measurer.h"

namespace zun_app {
namespace {

using editor::layout::ParagraphLayout;
using editor::layout::WrapIndentMode;

QFont font_of(const char* family) {
    QFont font(QString::fromLatin1(family));
    font.setPointSize(12);
    return font;
}

class ShaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFontDatabase::hasFamily("DejaVu Sans Mono")) GTEST_SKIP() << "needs DejaVu Sans Mono";
    }
    const QFont mono = font_of("DejaVu Sans Mono");
};

// Rows are contiguous, cover the text, and every row's stops start at its
// start and end at its end with x growing.
void expect_well_formed(const ParagraphLayout& layout, std::string_view text) {
    ASSERT_FALSE(layout.lines.empty());
    uint64_t at = 0;
    for (size_t r = 0; r < layout.lines.size(); ++r) {
        const auto& row = layout.lines[r];
        EXPECT_EQ(row.start, at);
        ASSERT_EQ(row.stop_x.size(), row.stop_byte.size());
        ASSERT_FALSE(row.stop_x.empty());
        EXPECT_EQ(row.stop_byte.front(), row.start);
        EXPECT_EQ(row.stop_byte.back(), row.end);
        EXPECT_FLOAT_EQ(row.stop_x.front(), 0.0f);
        EXPECT_FLOAT_EQ(row.width, row.stop_x.back());
        for (size_t k = 1; k < row.stop_x.size(); ++k) EXPECT_LT(row.stop_byte[k - 1], row.stop_byte[k]);
        EXPECT_EQ(row.indent, r == 0 ? 0.0f : layout.indent);
        at = row.end;
    }
    EXPECT_EQ(at, text.size());
}

TEST(ComputeIndent, FollowsTheEngineRuleInDoublePrecision) {
    struct Row {
        const char* text;
        int tab;
        double space;
        double width;
        WrapIndentMode mode;
        double expected;
    };
    const Row rows[] = {
        {"    word", 4, 8, 1000, WrapIndentMode::Same, 32},
        {"    word", 4, 8, 1000, WrapIndentMode::Deep, 64},
        {"    word", 4, 8, 1000, WrapIndentMode::None, 0},
        {"    word", 4, 8, 100, WrapIndentMode::Deep, 50},
        {"\t  x", 4, 8, 1000, WrapIndentMode::Same, 48},
        {"  \tx", 4, 8, 1000, WrapIndentMode::Same, 32},
        {"\t\t", 4, 8, 1000, WrapIndentMode::Same, 64},
        {"\tx", 0, 8, 1000, WrapIndentMode::Same, 8},
        {"x  ", 4, 8, 1000, WrapIndentMode::Same, 0},
        {"    word", 4, 9.625, 1000, WrapIndentMode::Same, 38.5},
        {"    word", 4, 8, -10, WrapIndentMode::Same, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(compute_indent(row.text, row.tab, row.space, row.width, row.mode), row.expected);
    }
}

TEST_F(ShaperTest, EmptyAndOddInputsLayOutWithoutThrowing) {
    const QtParagraphShaper shaper(mono, 4, true);
    const ParagraphLayout empty = shaper.layout("", 200, WrapIndentMode::None);
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.lines[0].start, 0u);
    EXPECT_EQ(empty.lines[0].end, 0u);
    EXPECT_EQ(empty.lines[0].stop_x, std::vector<double>{0});
    EXPECT_EQ(empty.lines[0].stop_byte, std::vector<uint64_t>{0});
    EXPECT_EQ(shaper.line_count("", 200, WrapIndentMode::None), 1);

    const std::string inputs[] = {
        "a\xFF\xFE b \xE4\xB8 c \xED\xA0\x80 end",       // invalid and truncated bytes, an encoded surrogate
        "\xCC\x81\xCC\x81 x\xE2\x80\x8B\xE2\x80\x8By",   // leading marks, zero-width spaces
        "\t\tab\tc",                                       // tabs
        "ab \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D cd",               // right-to-left
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xE4\xB8\xAD",  // emoji with a modifier, an ideograph
    };
    for (const std::string& text : inputs) {
        for (const double width : {0.0f, -5.0f, 30.0f, 500.0f}) {
            SCOPED_TRACE(text + " @ " + std::to_string(width));
            const ParagraphLayout layout = shaper.layout(text, width, WrapIndentMode::Same);
            expect_well_formed(layout, text);
            EXPECT_EQ(shaper.line_count(text, width, WrapIndentMode::Same), int(layout.lines.size()));
        }
    }
}

TEST_F(ShaperTest, ContinuationRowsCarryTheIndentAndFitTheNarrowerWidth) {
    const QtParagraphShaper shaper(mono, 4, false);
    const std::string text = "        alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
    const double width = double(shaper.space_advance() * 24);
    for (const WrapIndentMode mode : {WrapIndentMode::None, WrapIndentMode::Same, WrapIndentMode::Deep}) {
        const ParagraphLayout layout = shaper.layout(text, width, mode);
        expect_well_formed(layout, text);
        const double expected_indent = compute_indent(text, 4, shaper.space_advance(), width, mode);
        EXPECT_FLOAT_EQ(layout.indent, double(expected_indent));
        EXPECT_FLOAT_EQ(layout.width, width);
        ASSERT_GT(layout.lines.size(), 2u);
        for (size_t r = 1; r < layout.lines.size(); ++r) {
            const auto& row = layout.lines[r];
            const std::string_view content = std::string_view(text).substr(row.start, row.end - row.start);
            const size_t visible = content.find_last_not_of(' ') + 1;  // trailing blanks may hang
            EXPECT_LE(row.stop_x[visible], width - layout.indent + 0.01f);
        }
        EXPECT_EQ(shaper.line_count(text, width, mode), int(layout.lines.size()));
    }
}

TEST_F(ShaperTest, CellGridSnapsWideClustersToTwoCells) {
    const QtParagraphShaper shaper(mono, 4, true);
    ASSERT_GT(shaper.cell_width(), 0);
    EXPECT_DOUBLE_EQ(shaper.cell_width(), shaper.space_advance());
    const double cell = shaper.cell_width();
    const std::string text = "a\xE4\xB8\xAD" "b\xE6\x96\x87";  // a, U+4E2D, b, U+6587
    const ParagraphLayout layout = shaper.layout(text, 1000, WrapIndentMode::None);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& row = layout.lines[0];
    EXPECT_EQ(row.stop_byte, (std::vector<uint64_t>{0, 1, 4, 5, 8}));
    const double expected[] = {0, 1, 3, 4, 6};
    ASSERT_EQ(row.stop_x.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(row.stop_x[k], expected[k] * cell, 0.02) << k;
}

TEST_F(ShaperTest, AProportionalFontIsNeverSnapped) {
    if (!QFontDatabase::hasFamily("DejaVu Sans")) GTEST_SKIP() << "needs DejaVu Sans";
    const QtParagraphShaper shaper(font_of("DejaVu Sans"), 4, true);
    EXPECT_EQ(shaper.cell_width(), 0);
}

// Words of letters and punctuation separated by single spaces, as most text
// is. Qt lets a row's trailing blank hang past the width where the engine
// moves the break to the previous opportunity; inputs where that happens are
// left out, as are runs of several blanks (Qt may break after any blank,
// the engine only where the line-break rules allow).
TEST_F(ShaperTest, AgreesWithTheEngineWrapForPlainAsciiInAMonospaceFont) {
    QtWidthMeasurer measurer(mono);
    const QtGraphemeSegmenter segmenter;
    const QtParagraphShaper shaper(mono, 4, false);
    const double space = measurer.space_advance();
    std::mt19937 rng(20240611);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int words = int(rng() % 16);
        for (int w = 0; w < words; ++w) {
            if (w > 0) text.push_back(' ');
            const int length = 1 + int(rng() % 12);
            for (int i = 0; i < length; ++i) text.push_back(char('a' + rng() % 26));
            if (rng() % 4 == 0) text.push_back(",.;:)!?"[rng() % 7]);
            if (rng() % 6 == 0) text += std::string("-") + char('a' + rng() % 26);
        }
        const double width = space * double(3 + rng() % 30) + double(rng() % 5);
        const ParagraphLayout engine =
            editor::layout::wrap_paragraph(text, width, measurer, segmenter, 4, WrapIndentMode::None, false);
        bool hangs = false;
        for (size_t r = 0; r + 1 < engine.lines.size(); ++r) {
            const size_t over = engine.lines[r].start + std::max<size_t>(size_t(std::floor(width / space)), 1);
            hangs = hangs || (over < text.size() && text[over] == ' ');
        }
        if (hangs) continue;
        ++compared;
        SCOPED_TRACE("'" + text + "' at " + std::to_string(width));
        const ParagraphLayout qt = shaper.layout(text, width, WrapIndentMode::None);
        ASSERT_EQ(qt.lines.size(), engine.lines.size());
        for (size_t r = 0; r < qt.lines.size(); ++r) {
            EXPECT_EQ(qt.lines[r].start, engine.lines[r].start);
            EXPECT_EQ(qt.lines[r].end, engine.lines[r].end);
            EXPECT_EQ(qt.lines[r].stop_byte, engine.lines[r].stop_byte);
            ASSERT_EQ(qt.lines[r].stop_x.size(), engine.lines[r].stop_x.size());
            for (size_t k = 0; k < qt.lines[r].stop_x.size(); ++k)
                EXPECT_NEAR(qt.lines[r].stop_x[k], engine.lines[r].stop_x[k], 0.01);
        }
        EXPECT_EQ(shaper.line_count(text, width, WrapIndentMode::None),
                  editor::layout::wrap_row_count(text, width, measurer, segmenter, 4, WrapIndentMode::None, false));
    }
    EXPECT_GT(compared, 200);
}

// The caret stops as Qt's own cursor query gives them for every grapheme
// boundary of every line, over a layout set up like the shaper's (and like
// the view's paint layouts, with the cache on: without it Qt recomputes tab
// widths at query time and can place a TAB elsewhere than it laid it out).
std::vector<std::vector<double>> reference_stops(std::string_view text, const QFont& font, int tab_width,
                                                bool cell_grid, double width, WrapIndentMode mode) {
    const Utf16Text utf16 = to_utf16_keeping_offsets(text);
    const std::vector<int> bounds = grapheme_boundaries(utf16.text);
    const double space = QFontMetricsF(font).horizontalAdvance(u' ');
    const double indent = compute_indent(text, tab_width, space, width, mode);
    QTextLayout layout(utf16.text, font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(space * tab_width);
    layout.setTextOption(option);
    CellSnapCache snap;
    if (cell_grid && is_monospace(font)) layout.setFormats(snap.formats(utf16.text, font, space));
    layout.beginLayout();
    double y = 0;
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(first ? width : width - indent);
        line.setPosition(QPointF(first ? 0 : indent, y));
        y += line.height();
    }
    layout.endLayout();
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int s = line.textStart();
        const int e = s + line.textLength();
        std::vector<double> stops;
        for (int p = s;;) {
            stops.push_back(double(line.cursorToX(p) - line.cursorToX(s)));
            if (p >= e) break;
            p = std::min(*std::upper_bound(bounds.begin(), bounds.end(), p), e);
        }
        rows.push_back(std::move(stops));
    }
    return rows;
}

// The shaper computes stops from cluster advances measured in pieces, which
// must give what asking Qt for each stop gives.
TEST_F(ShaperTest, StopsEqualQtCursorPositions) {
    const std::vector<std::string> pieces = {
        "word", "x", "  ", " ", "\t", "AVATAR", "To", "\xE4\xB8\xAD\xE6\x96\x87", "e\xCC\x81", "\xC3\xA9t\xC3\xA9",
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xD0\x96\xD0\xB8", "ffi", "-", "(a,b)", "\xFF",
    };
    const QFont fonts[] = {mono, font_of("DejaVu Sans")};
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = int(rng() % 120);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()] + (rng() % 3 ? " " : "");
        if (round % 10 == 9) text += " \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D x";  // right-to-left: Qt is asked for every stop
        const QFont& font = fonts[round % 2];
        const bool cell_grid = round % 4 < 2;
        const double widths[] = {-4.0f, 0.0f, 55.5f, 200.0f, 733.0f, 100000.0f};
        const double width = widths[rng() % 6];
        const auto mode = WrapIndentMode(rng() % 3);
        SCOPED_TRACE("'" + text + "' at " + std::to_string(width) + " font " + font.family().toStdString());
        const QtParagraphShaper shaper(font, 4, cell_grid);
        const ParagraphLayout layout = shaper.layout(text, width, mode);
        const auto expected = reference_stops(text, font, 4, cell_grid, width, mode);
        ASSERT_EQ(layout.lines.size(), std::max<size_t>(expected.size(), 1));
        for (size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(layout.lines[r].stop_x.size(), expected[r].size()) << "row " << r;
            for (size_t k = 0; k < expected[r].size(); ++k)
                ASSERT_NEAR(layout.lines[r].stop_x[k], expected[r][k], 0.01) << "row " << r << " stop " << k;
        }
    }
}

}  // namespace
}  // namespace zun_app
