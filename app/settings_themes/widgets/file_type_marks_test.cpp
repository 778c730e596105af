#include "app/settings_themes/widgets/file_type_marks.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/settings/font_description.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/ui_theme_document.h"

namespace zun_app {
namespace {

struct GlyphRow {
    char16_t glyph;
    const char* extensions;
};

// The marks' table: every listed extension and the glyph it shows.
const GlyphRow kGlyphTable[] = {
    {0xE649, "c"},
    {0xE646, "cpp cc cxx h hpp hxx"},
    {0xE606, "py"},
    {0xE68B, "rs"},
    {0xE627, "go"},
    {0xE66D, "java"},
    {0xE634, "kt kts"},
    {0xE60C, "js mjs cjs"},
    {0xE628, "ts"},
    {0xE625, "jsx tsx"},
    {0xE605, "rb"},
    {0xE608, "php"},
    {0xE620, "lua"},
    {0xE699, "swift"},
    {0xE683, "ps1"},
    {0xE691, "sh bash zsh"},
    {0xE60E, "html htm"},
    {0xE614, "css"},
    {0xE603, "scss sass"},
    {0xE6A0, "vue"},
    {0xE697, "svelte"},
    {0xE60B, "json"},
    {0xE6A8, "yml yaml"},
    {0xE619, "xml"},
    {0xE64A, "csv"},
    {0xE64D, "sql db sqlite"},
    {0xE615, "toml ini conf cfg"},
    {0xE65D, "gitignore gitattributes"},
    {0xE672, "lock"},
    {0xE609, "md markdown"},
    {0xE67D, "pdf"},
    {0xE6A5, "doc docx rtf fb2 epub"},
    {0xE60D, "png jpg jpeg gif svg webp bmp ico"},
    {0xE6AA, "zip 7z tar gz rar"},
};

TEST(FileTypeGlyph, EveryListedExtensionInAnyCaseAndTheDefault) {
    int listed = 0;
    for (const GlyphRow& row : kGlyphTable) {
        for (const QString& ext : QString::fromLatin1(row.extensions).split(u' ')) {
            SCOPED_TRACE(ext.toStdString());
            ++listed;
            EXPECT_EQ(file_type_glyph(ext), QString(QChar(row.glyph)));
            EXPECT_EQ(file_type_glyph(ext.toUpper()), QString(QChar(row.glyph)));
        }
    }
    EXPECT_EQ(listed, 70);
    for (const char* other : {"", "txt", "zunproject", "tar.gz", ".c", "cppx"})
        EXPECT_EQ(file_type_glyph(QString::fromLatin1(other)), QString(QChar(0xE64E))) << other;
}

TEST(FileTypeGlyph, TheSymbolFontDrawsEveryGlyph) {
    FontManager::instance().registerUserFonts();
    QFont font(QString::fromLatin1(kSymbolFallbackFamily));
    font.setPixelSize(16);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const GlyphRow& row : kGlyphTable) EXPECT_TRUE(raw.supportsCharacter(QChar(row.glyph))) << int(row.glyph);
    EXPECT_TRUE(raw.supportsCharacter(QChar(0xE64E)));
}

TEST(FileDotColor, GroupsPerModeInAnyCase) {
    struct Row {
        const char* ext;
        const char* dark;
        const char* light;
    };
    const Row rows[] = {
        {"csv", "#82c489", "#2f8a3f"},  {"cpp", "#6fb3e0", "#1f6fb0"},      {"CC", "#6fb3e0", "#1f6fb0"},
        {"cxx", "#6fb3e0", "#1f6fb0"},  {"h", "#cf8bd0", "#a23ba0"},        {"Hpp", "#cf8bd0", "#a23ba0"},
        {"md", "#9aa7e8", "#3f4fb0"},   {"markdown", "#9aa7e8", "#3f4fb0"}, {"log", "#d9a55b", "#9a6b1f"},
        {"JSON", "#d9a55b", "#9a6b1f"}, {"fb2", "#5fc9c0", "#0f8a80"},      {"epub", "#b794e6", "#7c3aed"},
        {"pdf", "#e58a8a", "#c0392b"},  {"rtf", "#7fb0e6", "#2563aa"},
        // Group 5: everything else, "c" and "hxx" included.
        {"txt", "#9aa0aa", "#6b7280"},  {"c", "#9aa0aa", "#6b7280"},        {"hxx", "#9aa0aa", "#6b7280"},
        {"", "#9aa0aa", "#6b7280"},     {"zunproject", "#9aa0aa", "#6b7280"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ext);
        EXPECT_EQ(file_dot_color(QString::fromLatin1(row.ext), ThemeMode::Dark), QColor(QLatin1String(row.dark)));
        EXPECT_EQ(file_dot_color(QString::fromLatin1(row.ext), ThemeMode::Light), QColor(QLatin1String(row.light)));
    }
}

TEST(FileDotColor, ATokenWinsOnlyForItsOwnGroup) {
    ThemeTokens tokens = builtin_slate(ThemeMode::Dark);
    tokens.fileDots = {};
    tokens.fileDots.md = QColor(1, 2, 3);
    tokens.fileDots.txt = QColor(4, 5, 6);
    EXPECT_EQ(file_dot_color("markdown", ThemeMode::Dark, tokens), QColor(1, 2, 3));
    EXPECT_EQ(file_dot_color("c", ThemeMode::Light, tokens), QColor(4, 5, 6));  // group 5 uses "txt"
    EXPECT_EQ(file_dot_color("csv", ThemeMode::Light, tokens), QColor("#2f8a3f"));
    EXPECT_EQ(file_dot_color("pdf", ThemeMode::Dark, tokens), QColor("#e58a8a"));

    const ThemeTokens& current = ThemeManager::instance().tokens();
    EXPECT_EQ(tab_dot_color("csv", ThemeMode::Dark), file_dot_color("csv", ThemeMode::Dark, current));
}

// Paints one mark at x = 10 on a 40 x 30 image and gives the image.
QImage paint_mark(const QString& ext, const ThemeTokens& tokens, const QFont& font) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::magenta);
    draw_file_type_mark(p, 10, 15, ext, ThemeMode::Dark, tokens);
    // The painter's state comes back as it was.
    EXPECT_EQ(p.font(), font);
    EXPECT_EQ(p.pen().color(), QColor(Qt::magenta));
    p.end();
    return image;
}

// The visible pixels of an image: how many, their horizontal extent, how many
// are fully covered, and how many of those are not `colour`.
struct Ink {
    int pixels = 0;
    int left = 1000;
    int right = -1;
    int covered = 0;
    int mismatched = 0;
};

Ink ink_of(const QImage& image, const QColor& colour) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            // Edges blend toward the transparent black; judge covered pixels.
            if (c.alpha() < 250) continue;
            ++ink.covered;
            if (std::abs(c.red() - colour.red()) > 40 || std::abs(c.green() - colour.green()) > 40 ||
                std::abs(c.blue() - colour.blue()) > 40)
                ++ink.mismatched;
        }
    }
    return ink;
}

TEST(DrawFileTypeMark, GlyphInTheGroupColourInsideItsCell) {
    FontManager::instance().registerUserFonts();
    const ThemeTokens tokens = builtin_slate(ThemeMode::Dark);
    QFont font;
    font.setPointSize(10);
    for (const char* ext : {"csv", "CPP", "txt", "", "rs"}) {
        SCOPED_TRACE(ext);
        const QColor colour = file_dot_color(QString::fromLatin1(ext), ThemeMode::Dark, tokens);
        const Ink ink = ink_of(paint_mark(QString::fromLatin1(ext), tokens, font), colour);
        EXPECT_GT(ink.covered, 10);
        EXPECT_EQ(ink.mismatched, 0);
        // The 12-pixel cell from x = 10, give or take an antialiased column.
        EXPECT_GE(ink.left, 9);
        EXPECT_LE(ink.right, 22);
    }
}

TEST(DrawFileTypeMark, AProjectFileShowsTheCubeInItsOwnColour) {
    ThemeTokens tokens = builtin_slate(ThemeMode::Dark);
    tokens.projectMark = QColor(20, 200, 120);
    tokens.fileDots.txt = QColor(250, 0, 0);
    QFont font;
    font.setPixelSize(13);
    for (const char* ext : {"zunproject", "ZunProject"}) {
        SCOPED_TRACE(ext);
        const Ink ink = ink_of(paint_mark(QString::fromLatin1(ext), tokens, font), tokens.projectMark);
        // A thin outline: few pixels are wholly covered.
        EXPECT_GT(ink.pixels, 30);
        EXPECT_GT(ink.covered, 3);
        EXPECT_EQ(ink.mismatched, 0);
        EXPECT_GE(ink.left, 9);
        EXPECT_LE(ink.right, 22);
    }
}

TEST(DrawProjectMark, ScalesTheCubeIntoTheRectangle) {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    draw_project_mark(p, QRectF(16, 16, 32, 32), Qt::blue);
    p.end();
    const Ink ink = ink_of(image, Qt::blue);
    EXPECT_EQ(ink.mismatched, 0);
    // Design x from 2.5 to 13.5 of 16, stroked 1.5 wide: about 19 to 45 here.
    EXPECT_NEAR(ink.left, 19, 2);
    EXPECT_NEAR(ink.right, 45, 2);
    // The centre line of the cube runs down the middle.
    EXPECT_GT(image.pixelColor(32, 40).alpha(), 128);
}

}  // namespace
}  // namespace zun_app
