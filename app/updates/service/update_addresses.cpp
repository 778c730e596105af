#include "app/updates/service/update_addresses.h"

namespace zun_app::updates {

bool is_secure_update_address(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    if (url.scheme() == u"https") return true;
    return url.scheme() == u"http" && (url.host() == u"127.0.0.1" || url.host() == u"::1");
}

}  // namespace zun_app::updates
