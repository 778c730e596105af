// The request guard of a page profile: every request whose scheme is not one
// of the page schemes or "data" is blocked before it leaves the engine, so a
// page can never reach the network or a local server, whatever its policy.
#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace pagepaint {

// "zun-doc", "zun-asset" and "data" (scheme names as the URL holds them,
// lower case).
bool is_page_local_url(const QUrl& url);

class LocalRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace pagepaint
