#include "local_request_guard.h"

#include <QWebEngineUrlRequestInfo>

#include "page_schemes.h"

namespace pagepaint {

bool is_page_local_url(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String(kDocScheme) || scheme == QLatin1String(kAssetScheme) ||
           scheme == QLatin1String("data");
}

void LocalRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!is_page_local_url(info.requestUrl())) info.block(true);
}

}  // namespace pagepaint
