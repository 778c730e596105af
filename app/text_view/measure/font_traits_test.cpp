#include "app/text_view/measure/font_traits.h"

#include <QFontDatabase>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

QFont font_of(const char* family) {
    QFont font(QString::fromLatin1(family));
    font.setPointSize(12);
    return font;
}

int glyph_count(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int count = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) count += int(run.glyphIndexes().size());
    return count;
}

TEST(FontTraits, MonospaceTest) {
    if (!QFontDatabase::hasFamily("DejaVu Sans Mono") || !QFontDatabase::hasFamily("DejaVu Sans"))
        GTEST_SKIP() << "needs the DejaVu fonts";
    EXPECT_TRUE(is_monospace(font_of("DejaVu Sans Mono")));
    EXPECT_FALSE(is_monospace(font_of("DejaVu Sans")));
}

TEST(FontTraits, DisablingLigaturesShapesEveryLetterAlone) {
    if (!QFontDatabase::hasFamily("DejaVu Sans")) GTEST_SKIP() << "needs DejaVu Sans";
    const QString text = QStringLiteral("ffi fl ->");
    QFont font = font_of("DejaVu Sans");
    const int with_ligatures = glyph_count(text, font);
    disable_ligatures(font);
    EXPECT_LT(with_ligatures, int(text.size()));  // the font has ffi and fl ligatures
    EXPECT_EQ(glyph_count(text, font), int(text.size()));
#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
    EXPECT_TRUE(font.styleStrategy() & QFont::PreferNoShaping);
#endif
}

}  // namespace
}  // namespace zun_app
