#include "doc_navigation.h"

namespace pagepaint {

namespace {

bool is_entry(const QUrl& url, const QUrl& entry) {
    return url.scheme() == entry.scheme() && url.authority() == entry.authority() &&
           !url.hasQuery() && url.path(QUrl::FullyDecoded) == entry.path(QUrl::FullyDecoded);
}

}  // namespace

NavVerdict doc_navigation(const QUrl& url, const QUrl& entry, bool link_activated, bool* armed) {
    if (is_entry(url, entry)) {
        if (url.hasFragment()) return NavVerdict::Allow;
        if (armed != nullptr && *armed) {
            *armed = false;
            return NavVerdict::Allow;
        }
        return NavVerdict::Cancel;
    }
    const QString scheme = url.scheme();
    if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) && link_activated && url.isValid()) {
        const QString host = url.host(QUrl::FullyDecoded);
        if (!host.isEmpty()) return host != entry.host(QUrl::FullyDecoded) ? NavVerdict::OpenOutside : NavVerdict::Cancel;
    }
    return NavVerdict::Cancel;
}

bool opens_outside(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

}  // namespace pagepaint
