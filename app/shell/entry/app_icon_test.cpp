#include "app/shell/entry/app_icon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"

namespace {

QRgb centre_of(const QIcon& icon) {
    const QImage image = icon.pixmap(64).toImage();
    return image.pixel(8, image.height() / 2);
}

TEST(AppIcon, FollowsTheThemeModeWithOurOwnDrawings) {
    for (const bool dark : {true, false}) {
        const QIcon icon(zun_app::entry::app_icon_resource(dark));
        ASSERT_FALSE(icon.pixmap(64).isNull()) << zun_app::entry::app_icon_resource(dark).toStdString();
    }
    auto& themes = zun_app::ThemeManager::instance();
    themes.setMode(zun_app::ThemeMode::Dark);
    ASSERT_TRUE(zun_app::entry::apply_app_icon());
    const int dark_grey = qGray(centre_of(QGuiApplication::windowIcon()));
    themes.setMode(zun_app::ThemeMode::Light);
    ASSERT_TRUE(zun_app::entry::apply_app_icon());
    const int light_grey = qGray(centre_of(QGuiApplication::windowIcon()));
    EXPECT_LT(dark_grey, 100);
    EXPECT_GT(light_grey, 200);
}

}  // namespace
