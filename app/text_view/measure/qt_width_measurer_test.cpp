#include "app/text_view/measure/qt_width_measurer.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

QFont test_font(int points) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(points);
    return font;
}

std::string utf8_of(char32_t cp) { return QString::fromUcs4(&cp, 1).toStdString(); }

TEST(QtWidthMeasurer, AsciiComesFromTheTableWithoutTouchingTheCache) {
    const QFont font = test_font(12);
    const QtWidthMeasurer measurer(font);
    const QFontMetricsF metrics(font);
    for (char c = ' '; c < 127; ++c) {
        EXPECT_FLOAT_EQ(measurer.advance(std::string_view(&c, 1)), float(metrics.horizontalAdvance(QChar(c)))) << c;
    }
    const char tab = '\t';
    measurer.advance(std::string_view(&tab, 1));
    EXPECT_EQ(measurer.cached_clusters(), 0u);
    EXPECT_EQ(measurer.metric_queries(), 0u);
    EXPECT_FLOAT_EQ(measurer.space_advance(), measurer.advance(" "));
    EXPECT_EQ(measurer.generation(), 1u);
}

TEST(QtWidthMeasurer, OtherClustersAreMeasuredOnceThenCached) {
    const QFont font = test_font(12);
    const QtWidthMeasurer measurer(font);
    const std::string e_acute = "e\xCC\x81";
    const float first = measurer.advance(e_acute);
    EXPECT_FLOAT_EQ(first, float(QFontMetricsF(font).horizontalAdvance(QString::fromStdString(e_acute))));
    EXPECT_FLOAT_EQ(measurer.advance(e_acute), first);
    measurer.advance("\xD0\x96");  // a two-byte letter
    EXPECT_EQ(measurer.metric_queries(), 2u);
    EXPECT_EQ(measurer.cached_clusters(), 2u);
}

TEST(QtWidthMeasurer, AFullCacheStillMeasuresNewClustersEveryTime) {
    const QtWidthMeasurer measurer(test_font(10));
    // Latin letters with one combining mark each: 52 x 112 distinct clusters.
    std::vector<std::string> clusters;
    for (const char* letters : {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"})
        for (const char* base = letters; *base; ++base)
            for (char32_t mark = 0x300; mark < 0x370; ++mark) clusters.push_back(*base + utf8_of(mark));
    ASSERT_GT(clusters.size(), QtWidthMeasurer::kClusterCacheLimit);
    for (size_t k = 0; k < QtWidthMeasurer::kClusterCacheLimit; ++k) measurer.advance(clusters[k]);
    ASSERT_EQ(measurer.cached_clusters(), QtWidthMeasurer::kClusterCacheLimit);
    const uint64_t before = measurer.metric_queries();
    const std::string extra = clusters.back();
    const float width = measurer.advance(extra);
    measurer.advance(extra);
    EXPECT_EQ(measurer.metric_queries(), before + 2);
    EXPECT_EQ(measurer.cached_clusters(), QtWidthMeasurer::kClusterCacheLimit);
    EXPECT_FLOAT_EQ(measurer.advance(extra), width);
    measurer.advance(clusters.front());  // cached earlier: no query
    EXPECT_EQ(measurer.metric_queries(), before + 3);
}

TEST(QtWidthMeasurer, SetFontRaisesTheGenerationByOneAndForgetsTheCache) {
    QtWidthMeasurer measurer(test_font(10));
    measurer.advance("\xD0\x96");
    const float small_space = measurer.space_advance();
    measurer.set_font(test_font(20));
    EXPECT_EQ(measurer.generation(), 2u);
    EXPECT_EQ(measurer.cached_clusters(), 0u);
    EXPECT_GT(measurer.space_advance(), small_space * 1.5f);
    EXPECT_FLOAT_EQ(measurer.advance("W"), float(QFontMetricsF(test_font(20)).horizontalAdvance(u'W')));
    measurer.set_font(test_font(20));
    EXPECT_EQ(measurer.generation(), 3u);
}

}  // namespace
}  // namespace zun_app
