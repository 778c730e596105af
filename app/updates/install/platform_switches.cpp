#include "app/updates/install/platform_switches.h"

#include <QCoreApplication>

#include "app/updates/install/running_tree.h"
#include "app/updates/install/update_settings.h"

namespace zun_app::updates {

bool updates_supported() { return !feed_url().isEmpty(); }

bool can_install() {
    static const bool from_own_tree = running_tree(QCoreApplication::applicationFilePath()).has_value();
    return from_own_tree && !public_key().isEmpty();
}

void register_for_restart() {}

bool installer_restarts_app() { return true; }

bool wait_for_installer() { return false; }

QUrl download_page_url() {
    const QUrl url(download_page_setting(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) return QUrl();
    return url;
}

}  // namespace zun_app::updates
