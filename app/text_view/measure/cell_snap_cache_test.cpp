#include "app/text_view/measure/cell_snap_cache.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <random>

#include <gtest/gtest.h>

#include "editor/layout/cell_width.h"

namespace zun_app {
namespace {

class CellSnapCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFontDatabase::hasFamily("DejaVu Sans Mono")) GTEST_SKIP() << "needs DejaVu Sans Mono";
        font.setPointSize(12);
        cell = QFontMetricsF(font).horizontalAdvance(u' ');
    }

    // The x of every position of `text` laid out with `ranges` applied.
    std::vector<double> positions(const QString& text, const QList<QTextLayout::FormatRange>& ranges) const {
        QTextLayout layout(text, font);
        layout.setFormats(ranges);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        std::vector<double> xs;
        for (int p = 0; p <= text.size(); ++p) xs.push_back(line.cursorToX(p));
        return xs;
    }

    QFont font{QStringLiteral("DejaVu Sans Mono")};
    double cell = 0;
    CellSnapCache cache;
};

TEST_F(CellSnapCacheTest, NothingToSnapGivesNoRanges) {
    EXPECT_TRUE(cache.formats("plain ascii line", font, cell).isEmpty());
    EXPECT_TRUE(cache.formats(QString::fromUtf8("\xE4\xB8\xAD"), font, 0).isEmpty());
    EXPECT_TRUE(cache.formats(QString(), font, cell).isEmpty());
    EXPECT_TRUE(cache.all_known_flat("plain ascii line"));
}

// Spaces and digits that the bidirectional order draws inside a
// right-to-left run keep the run's measured widths: snapping them by their
// cursor positions, which follow the visual order, opened gaps of cells.
TEST_F(CellSnapCacheTest, SpacesAndDigitsInsideARightToLeftRunAreNotSnapped) {
    struct Case {
        const char* text;
        const char* run;  // the part drawn as one right-to-left run
    };
    const Case cases[] = {
        {"Mixed: abc שלום 123 مرحبا def", "שלום 123 مرحبا"},
        {"x שלום, 42. עולם y", "שלום, 42. עולם"},
        {"abc مرحبا 2024", "مرحبا 2024"},
        {"中 שלום 7 中", "שלום 7"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString run = QString::fromUtf8(c.run);
        const qsizetype from = text.indexOf(run);
        ASSERT_GE(from, 0) << c.text;
        const qsizetype to = from + run.size();
        const QList<QTextLayout::FormatRange> ranges = cache.formats(text, font, cell);
        for (const QTextLayout::FormatRange& range : ranges) {
            EXPECT_TRUE(range.start + range.length <= from || range.start >= to)
                << c.text << ": snapped at " << range.start << " inside the run";
        }
        // The run is drawn as it is measured: its glyphs keep their places
        // relative to each other.
        const std::vector<double> plain = positions(text, {});
        const std::vector<double> snapped = positions(text, ranges);
        for (qsizetype p = from + 1; p < to; ++p) {
            EXPECT_NEAR(snapped[size_t(p)] - snapped[size_t(from)], plain[size_t(p)] - plain[size_t(from)], 0.5)
                << c.text << " at " << p;
        }
    }
}

TEST_F(CellSnapCacheTest, AWideClusterGetsTheLetterSpacingThatMakesItTwoCells) {
    const QString text = QString::fromUtf8("a\xE4\xB8\xAD" "b");
    const std::vector<double> before = positions(text, {});
    const QList<QTextLayout::FormatRange> ranges = cache.formats(text, font, cell);
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].start, 1);
    EXPECT_EQ(ranges[0].length, 1);
    EXPECT_EQ(ranges[0].format.intProperty(QTextFormat::FontLetterSpacingType), int(QFont::AbsoluteSpacing));
    EXPECT_NEAR(ranges[0].format.doubleProperty(QTextFormat::FontLetterSpacing), 2 * cell - (before[2] - before[1]),
                1e-9);
    const std::vector<double> after = positions(text, ranges);
    EXPECT_NEAR(after[2] - after[1], 2 * cell, 0.01);
    EXPECT_NEAR(after[3], 4 * cell, 0.01);
    EXPECT_FALSE(cache.all_known_flat(text));
}

TEST_F(CellSnapCacheTest, OneCellCodeUnitsAreRememberedButMarksNever) {
    const QString latin = QString::fromUtf8("\xC3\xA9\xC3\xB1");  // e acute, n tilde: one cell each here
    EXPECT_TRUE(cache.formats(latin, font, cell).isEmpty());
    EXPECT_TRUE(cache.all_known_flat(latin));
    EXPECT_EQ(cache.known_flat(), 2u);

    const QString mark = QString::fromUtf8("\xCC\x81x");  // a lone combining acute, then x
    cache.formats(mark, font, cell);
    EXPECT_FALSE(cache.all_known_flat(mark));

    QFont other = font;
    other.setPointSize(20);
    cache.formats(QStringLiteral("x\u4E2D"), other, QFontMetricsF(other).horizontalAdvance(u' '));
    EXPECT_FALSE(cache.all_known_flat(latin));  // forgotten with the old font
}

TEST_F(CellSnapCacheTest, TheSetOfKnownCodeUnitsIsBounded) {
    // Private-use code points are one cell and draw as the font's one-cell
    // missing-glyph box, so every one of them is on the grid.
    QString text;
    for (char16_t u = 0xE000; u < 0xE000 + 6000; ++u) text.append(QChar(u));
    cache.formats(text, font, cell);
    EXPECT_EQ(cache.known_flat(), CellSnapCache::kFlatLimit);
    EXPECT_FALSE(cache.all_known_flat(text));
}

// The cache measures clusters from glyph runs or in pieces; the ranges must
// be those of measuring every cluster on one unwrapped line.
TEST_F(CellSnapCacheTest, RangesEqualThoseOfMeasuringTheWholeLine) {
    const char* pieces[] = {"ab", " ", "  ", "\t", "\xE4\xB8\xAD", "\xC3\xA9", "e\xCC\x81", "\xF0\x9F\x91\x8D",
                            "\xE2\x94\x80", "ffi", "->", "\xD0\x96", "x"};
    std::mt19937 rng(5);
    for (int round = 0; round < 64; ++round) {
        QString text;
        const int n = int(rng() % 300);
        for (int i = 0; i < n; ++i) text += QString::fromUtf8(pieces[rng() % std::size(pieces)]);
        // Blanks and TABs at the end are left out of the glyph runs.
        if (round % 4 == 3) text += QString::fromUtf8(" \xE4\xB8\xAD AVATAR \t ");
        SCOPED_TRACE(text.toStdString());
        // One line, a cursor query per boundary.
        QList<QTextLayout::FormatRange> expected;
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1000000);
        layout.endLayout();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (int a = 0; a < text.size();) {
            const int b = int(finder.toNextBoundary());
            const QByteArray utf8 = text.mid(a, b - a).toUtf8();
            const double delta = editor::layout::cells_for_cluster(utf8.toStdString()) * cell -
                                 (line.cursorToX(b) - line.cursorToX(a));
            if (!(b - a == 1 && text[a] == u'\t') && std::abs(delta) >= 0.01) {
                QTextLayout::FormatRange range;
                range.start = a;
                range.length = b - a;
                range.format.setProperty(QTextFormat::FontLetterSpacing, delta);
                expected.append(range);
            }
            a = b;
        }
        CellSnapCache fresh;
        const QList<QTextLayout::FormatRange> got = fresh.formats(text, font, cell);
        ASSERT_EQ(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, expected[i].start);
            EXPECT_EQ(got[i].length, expected[i].length);
            EXPECT_NEAR(got[i].format.doubleProperty(QTextFormat::FontLetterSpacing),
                        expected[i].format.doubleProperty(QTextFormat::FontLetterSpacing), 0.01);
        }
    }
}

}  // namespace
}  // namespace zun_app
