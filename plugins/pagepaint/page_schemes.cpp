#include "page_schemes.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include "local_request_guard.h"
#include "scheme_handlers.h"

namespace pagepaint {

bool register_schemes() {
    bool all = true;
    for (const char* name : {kAssetScheme, kDocScheme}) {
        if (QWebEngineUrlScheme::schemeByName(name).name() == name) continue;
        if (QCoreApplication::instance() != nullptr) {
            all = false;
            continue;
        }
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    return all;
}

PageSchemes* PageSchemes::install(QWebEngineProfile& profile) { return new PageSchemes(profile); }

PageSchemes::PageSchemes(QWebEngineProfile& profile)
    : QObject(&profile), asset_(new ZunAssetSchemeHandler(this)), doc_(new ZunDocSchemeHandler(this)) {
    profile.installUrlSchemeHandler(kAssetScheme, asset_);
    profile.installUrlSchemeHandler(kDocScheme, doc_);
    profile.setUrlRequestInterceptor(new LocalRequestGuard(this));
}

}  // namespace pagepaint
