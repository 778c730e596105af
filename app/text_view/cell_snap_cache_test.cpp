#include "app/text_view/cell_snap_cache.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zun_app
