#include "app/settings_themes/themes/themed_style.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/palette_stylesheet.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

// The colour of the most pixels of `image` inside `rect` that differ from
// `background`.
QColor ink_of(const QImage& image, const QRect& rect, const QColor& background) {
    std::map<QRgb, int> seen;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            if (pixel != (background.rgb() | 0xFF000000u)) ++seen[pixel];
        }
    }
    QRgb best = background.rgb();
    int count = 0;
    for (const auto& [pixel, n] : seen) {
        if (n > count) {
            best = pixel;
            count = n;
        }
    }
    return QColor::fromRgb(best);
}

int luminance(const QColor& c) { return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000; }

class ThemedStyleTest : public ::testing::TestWithParam<ThemeMode> {
protected:
    void SetUp() override {
        ThemeManager::instance().setMode(GetParam());
        ThemeManager::instance().apply();
    }
    zun_test::TempSettingsProfile profile;
};

// The Close button of a dialog draws its icon in the theme's text colour, in
// dark as in light: never black on a dark button.
TEST_P(ThemedStyleTest, DialogButtonIconsTakeTheThemesTextColour) {
    ASSERT_NE(qobject_cast<ThemedStyle*>(QApplication::style()), nullptr);
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    for (const QStyle::StandardPixmap pixmap :
         {QStyle::SP_DialogCloseButton, QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton}) {
        const QIcon icon = QApplication::style()->standardIcon(pixmap);
        if (icon.isNull()) continue;  // the style draws none here
        const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 128) continue;
                ++opaque;
                EXPECT_LE(std::abs(luminance(c) - luminance(tokens.text)), 8) << "pixmap " << pixmap;
            }
        }
        EXPECT_GT(opaque, 0) << "pixmap " << pixmap;
    }
}

// A disabled menu item is drawn in the theme's disabled colour, an enabled
// one in its text colour.
TEST_P(ThemedStyleTest, DisabledMenuItemsLookDisabled) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    QMenu menu;
    menu.setStyleSheet(build_stylesheet(tokens));
    QAction* on = menu.addAction(QStringLiteral("Копировать ✓ 漢字 MMMMMMMM"));
    QAction* off = menu.addAction(QStringLiteral("Копировать ✓ 漢字 MMMMMMMM"));
    off->setEnabled(false);
    menu.popup(QPoint(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), 10000);
    const QImage shot = menu.grab().toImage();
    const QColor on_ink = ink_of(shot, menu.actionGeometry(on).adjusted(2, 2, -2, -2), tokens.overlay);
    const QColor off_ink = ink_of(shot, menu.actionGeometry(off).adjusted(2, 2, -2, -2), tokens.overlay);
    EXPECT_NE(on_ink, off_ink) << "a disabled item must not look enabled";
    EXPECT_LE(std::abs(luminance(off_ink) - luminance(tokens.textFaint)), 8)
        << off_ink.name().toStdString() << " vs " << tokens.textFaint.name().toStdString();
    EXPECT_LE(std::abs(luminance(on_ink) - luminance(tokens.text)), 8)
        << on_ink.name().toStdString() << " vs " << tokens.text.name().toStdString();
    menu.close();
}

INSTANTIATE_TEST_SUITE_P(BothModes, ThemedStyleTest, ::testing::Values(ThemeMode::Dark, ThemeMode::Light));

}  // namespace
}  // namespace zun_app
