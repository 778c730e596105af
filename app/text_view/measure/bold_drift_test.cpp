#include "app/text_view/measure/bold_drift.h"

#include <QFontInfo>
#include <QTextCharFormat>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/measure/cluster_advances.h"
#include "app/text_view/measure/utf16_clusters.h"

namespace zun_app {
namespace {

using Clusters = std::vector<std::pair<int, int>>;

QTextCharFormat bold_format() {
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(200, 10, 10));
    return format;
}

QTextLayout::FormatRange bold_range(int start, int length) { return {start, length, bold_format()}; }

// Each range as (start, length, bold).
std::vector<std::tuple<int, int, bool>> describe(const QList<QTextLayout::FormatRange>& formats) {
    std::vector<std::tuple<int, int, bool>> out;
    for (const QTextLayout::FormatRange& range : formats)
        out.emplace_back(range.start, range.length, range.format.hasProperty(QTextFormat::FontWeight));
    return out;
}

QFont pixel_font(const char* family) {
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(14);
    return font;
}

TEST(DropBoldOn, CutsBoldRangesAroundTheClustersOnly) {
    struct Case {
        const char* name;
        QList<QTextLayout::FormatRange> formats;
        Clusters clusters;
        std::vector<std::tuple<int, int, bool>> want;
    };
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCharFormat light = bold_format();
    light.setFontWeight(QFont::Normal);
    const std::vector<Case> cases = {
        {"no clusters", {bold_range(0, 5)}, {}, {{0, 5, true}}},
        {"middle", {bold_range(0, 6)}, {{2, 3}}, {{0, 2, true}, {2, 1, false}, {3, 3, true}}},
        {"unsorted and adjacent", {bold_range(0, 6)}, {{3, 4}, {2, 3}}, {{0, 2, true}, {2, 1, false}, {3, 1, false},
                                                                          {4, 2, true}}},
        {"cluster at both ends", {bold_range(1, 4)}, {{0, 2}, {4, 7}}, {{1, 1, false}, {2, 2, true}, {4, 1, false}}},
        {"cluster outside", {bold_range(0, 3)}, {{5, 6}}, {{0, 3, true}}},
        {"not bold copied", {{0, 4, italic}, {0, 4, light}}, {{1, 2}}, {{0, 4, false}, {0, 4, true}}},
        {"empty range copied", {bold_range(2, 0)}, {{2, 3}}, {{2, 0, true}}},
    };
    for (const Case& c : cases) {
        const QList<QTextLayout::FormatRange> out = drop_bold_on(c.formats, c.clusters);
        EXPECT_EQ(describe(out), c.want) << c.name;
    }
    // The light pieces keep everything but the weight.
    const QList<QTextLayout::FormatRange> cut = drop_bold_on({bold_range(0, 3)}, {{1, 2}});
    ASSERT_EQ(cut.size(), 3);
    EXPECT_EQ(cut[1].format.foreground().color(), QColor(200, 10, 10));
    EXPECT_FALSE(cut[1].format.hasProperty(QTextFormat::FontWeight));
}

TEST(DriftedBoldClusters, QuickExitWithoutBoldOverNonAscii) {
    const QFont font = pixel_font("DejaVu Sans");
    QTextCharFormat italic;
    italic.setFontItalic(true);
    // Bold over ASCII only, italic over anything, bold beyond the text.
    const QString text = QString::fromUtf8("mmmm \xc3\xa9\xc3\xa9");
    EXPECT_TRUE(drifted_bold_clusters(text, font, {bold_range(0, 4)}).empty());
    EXPECT_TRUE(drifted_bold_clusters(text, font, {{5, 2, italic}}).empty());
    EXPECT_TRUE(drifted_bold_clusters(text, font, {bold_range(7, 10)}).empty());
    EXPECT_TRUE(drifted_bold_clusters(QString(), font, {bold_range(0, 1)}).empty());
}

TEST(DriftedBoldClusters, ReportsEveryClusterWhoseAdvanceChanges) {
    // In a proportional font bold changes most advances; the clusters found
    // are exactly the ones whose own advance differs, outside bold none.
    const QFont font = pixel_font("DejaVu Sans");
    if (!QFontInfo(font).family().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString text = QString::fromUtf8("m\xc3\xa9" "e\xcc\x81" "ii");  // m, é, e + combining acute, i, i
    const QList<QTextLayout::FormatRange> formats = {bold_range(0, 4)};
    const std::vector<int> bounds = grapheme_boundaries(text);
    ASSERT_EQ(bounds, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    const std::vector<double> plain = cluster_advances(text, font, bounds, {});
    const std::vector<double> bold = cluster_advances(text, font, bounds, formats);
    Clusters want;
    for (size_t k = 0; k + 1 < bounds.size(); ++k)
        if (std::abs(plain[k] - bold[k]) > 0.01) want.emplace_back(bounds[k], bounds[k + 1]);
    ASSERT_FALSE(want.empty()) << "bold DejaVu Sans has the regular advances";
    EXPECT_EQ(drifted_bold_clusters(text, font, formats), want);
    for (const auto& [a, b] : want) EXPECT_LE(b, 4) << "only bold clusters drift";
    // The combining sequence is one cluster.
    for (const auto& [a, b] : want) EXPECT_NE(a, 3);
}

}  // namespace
}  // namespace zun_app
