#include "app/settings_themes/widgets/find_glyphs.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {
namespace {

struct Ink {
    int painted = 0;    // pixels with any alpha
    int max_alpha = 0;
    QRgb darkest_opaque = 0;
};

Ink ink_of(const QPixmap& pixmap) {
    Ink ink;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            ++ink.painted;
            if (c.alpha() > ink.max_alpha) {
                ink.max_alpha = c.alpha();
                ink.darkest_opaque = c.rgb();
            }
        }
    }
    return ink;
}

// Every glyph leaves a visible stroke of its colour at pixel ratios 1 and 2,
// both through the icon and rendered directly, and no two glyphs draw alike.
TEST(FindGlyphs, EveryGlyphDrawsAtPixelRatiosOneAndTwo) {
    const QColor color(30, 140, 220);
    QList<QImage> seen;
    for (int value = 0; value < kFindGlyphCount; ++value) {
        const auto glyph = static_cast<FindGlyph>(value);
        const QIcon icon = find_icon(glyph, color, 15);
        ASSERT_FALSE(icon.isNull()) << value;
        for (qreal ratio : {1.0, 2.0}) {
            const QPixmap through_icon = icon.pixmap(QSize(15, 15), ratio);
            EXPECT_EQ(through_icon.size(), QSize(15, 15) * ratio) << value;
            EXPECT_GT(ink_of(through_icon).painted, 10 * ratio) << "glyph " << value << " at " << ratio;

            const QPixmap direct = render_vector_icon(find_glyph_body(glyph), color, 15, ratio);
            const Ink ink = ink_of(direct);
            EXPECT_GT(ink.painted, 10 * ratio) << "glyph " << value << " at " << ratio;
            EXPECT_GE(ink.max_alpha, ratio > 1 ? 230 : 150) << "glyph " << value << " at " << ratio;
            // The most covered pixel is the colour, up to rounding of its premultiplied form.
            EXPECT_NEAR(qRed(ink.darkest_opaque), color.red(), 3) << "glyph " << value;
            EXPECT_NEAR(qGreen(ink.darkest_opaque), color.green(), 3) << "glyph " << value;
            EXPECT_NEAR(qBlue(ink.darkest_opaque), color.blue(), 3) << "glyph " << value;
        }
        const QImage image = render_vector_icon(find_glyph_body(glyph), color, 24, 2.0).toImage();
        EXPECT_FALSE(seen.contains(image)) << "glyph " << value << " repeats another";
        seen.append(image);
    }
}

TEST(FindGlyphs, OutOfRangeDrawsNothingAndAlphaBecomesOpacity) {
    for (int value : {-1, kFindGlyphCount, 1000}) {
        const auto glyph = static_cast<FindGlyph>(value);
        EXPECT_TRUE(find_glyph_body(glyph).isEmpty());
        const QIcon icon = find_icon(glyph, Qt::black, 15);
        EXPECT_EQ(ink_of(icon.pixmap(QSize(15, 15), 2.0)).painted, 0) << value;
    }
    // Only the dashed box sets its own stroke.
    for (int value = 0; value < kFindGlyphCount; ++value) {
        EXPECT_EQ(find_glyph_body(static_cast<FindGlyph>(value)).contains("stroke-width"),
                  value == static_cast<int>(FindGlyph::DashedBox));
    }
    const Ink opaque = ink_of(render_vector_icon(find_glyph_body(FindGlyph::Plus), QColor(0, 0, 0, 255), 16, 2.0));
    const Ink half = ink_of(render_vector_icon(find_glyph_body(FindGlyph::Plus), QColor(0, 0, 0, 128), 16, 2.0));
    EXPECT_EQ(opaque.max_alpha, 255);
    EXPECT_NEAR(half.max_alpha, 128, 3);
}

}  // namespace
}  // namespace zun_app
