#include "app/shell/entry/app_icon.h"

#include <QGuiApplication>
#include <QIcon>

#include <cstdio>

#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app::entry {

QString app_icon_resource(bool dark) {
    return dark ? QStringLiteral(":/icons/app-graphite.svg") : QStringLiteral(":/icons/app-cloud.svg");
}

bool apply_app_icon() {
    const QString resource = app_icon_resource(ThemeManager::instance().mode() == ThemeMode::Dark);
    const QIcon icon(resource);
    if (icon.isNull() || icon.pixmap(64).isNull()) {
        std::fprintf(stderr, "[WARN][app] icon resource %s did not load\n", resource.toLocal8Bit().constData());
        return false;
    }
    QGuiApplication::setWindowIcon(icon);
    return true;
}

void follow_app_icon() {
    apply_app_icon();
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, qApp, [] { apply_app_icon(); });
}

}  // namespace zun_app::entry
