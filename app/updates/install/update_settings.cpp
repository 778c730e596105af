#include "app/updates/install/update_settings.h"

#include <QSettings>

namespace zun_app::updates {

namespace {

QString setting(const char* key, const char* build_value) {
    return QSettings().value(QLatin1String(key), QString::fromUtf8(build_value)).toString().trimmed();
}

}  // namespace

QString feed_url() { return setting("updates/feedUrl", ZUN_UPDATE_FEED_URL); }
QString public_key() { return setting("updates/publicKey", ZUN_UPDATE_PUBLIC_KEY); }
QString download_page_setting() { return setting("updates/downloadPageUrl", ZUN_DOWNLOAD_PAGE_URL); }
QString this_tree_id() { return QStringLiteral(ZUN_TREE_ID); }

}  // namespace zun_app::updates
