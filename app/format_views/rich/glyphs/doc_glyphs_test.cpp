// The document and link glyph sets: every glyph draws strokes in the colour
// asked for, and a value outside a set gives an empty icon.
#include <QImage>

#include <gtest/gtest.h>

#include "app/format_views/rich/glyphs/doc_glyphs.h"
#include "app/format_views/rich/glyphs/link_glyphs.h"

namespace {

// The number of pixels of `icon` drawn in `color` (any opacity), at 32 px.
int drawn_pixels(const QIcon& icon, const QColor& color) {
    const QImage image = icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 0 && std::abs(pixel.red() - color.red()) < 8 && std::abs(pixel.green() - color.green()) < 8 &&
                std::abs(pixel.blue() - color.blue()) < 8)
                ++drawn;
        }
    }
    return drawn;
}

TEST(DocGlyphs, EveryGlyphDrawsInItsColourAndOtherValuesGiveNothing) {
    const QColor ink(0x2f, 0x6f, 0xe0);
    for (int value = 0; value <= 12; ++value) {
        const QIcon icon = zun_app::doc_icon(static_cast<zun_app::DocGlyph>(value), ink, 16);
        ASSERT_FALSE(icon.isNull()) << value;
        EXPECT_GT(drawn_pixels(icon, ink), 20) << value;
    }
    for (int value : {13, 14, -1, 1000}) {
        EXPECT_TRUE(zun_app::doc_icon(static_cast<zun_app::DocGlyph>(value), ink, 16).isNull()) << value;
        EXPECT_TRUE(zun_app::doc_glyph_path(static_cast<zun_app::DocGlyph>(value)).isEmpty()) << value;
    }
}

TEST(LinkGlyphs, EveryGlyphDrawsInItsColourAndOtherValuesGiveNothing) {
    const QColor danger(0xe0, 0x4f, 0x4f);
    for (int value = 0; value <= 3; ++value) {
        const QIcon icon = zun_app::link_icon(static_cast<zun_app::LinkGlyph>(value), danger, 14);
        ASSERT_FALSE(icon.isNull()) << value;
        EXPECT_GT(drawn_pixels(icon, danger), 20) << value;
    }
    // Breaking a link is the link with a stroke across it: more ink.
    EXPECT_GT(drawn_pixels(zun_app::link_icon(zun_app::LinkGlyph::BreakLink, danger, 14), danger),
              drawn_pixels(zun_app::link_icon(zun_app::LinkGlyph::Link, danger, 14), danger));
    for (int value : {4, -1, 99}) {
        EXPECT_TRUE(zun_app::link_icon(static_cast<zun_app::LinkGlyph>(value), danger, 14).isNull()) << value;
    }
}

}  // namespace
