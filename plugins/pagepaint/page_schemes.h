// The two private URL schemes of the page renderer and what a view's web
// engine profile needs to serve them: "zun-asset" (files below a view's asset
// folder) and "zun-doc" (a document page and the files below its folder).
// Pages of a guarded profile reach nothing else: no network, no other file.
#pragma once

#include <QObject>
#include <QString>

class QWebEngineProfile;
class ZunAssetSchemeHandler;
class ZunDocSchemeHandler;

namespace pagepaint {

inline constexpr char kAssetScheme[] = "zun-asset";
inline constexpr char kDocScheme[] = "zun-doc";
// The base of every asset address (19 characters).
inline const QString kAssetBase = QStringLiteral("zun-asset://assets/");

// Registers both schemes with the web engine (host syntax, secure, open to
// cross-origin requests such as module scripts). Only possible before the
// application object exists; true when both are registered (now or before).
bool register_schemes();

// The scheme handlers and the request guard of one profile, owned by it.
class PageSchemes : public QObject {
    Q_OBJECT

public:
    // Installs both handlers and the guard that lets only "zun-doc:",
    // "zun-asset:" and "data:" requests through.
    static PageSchemes* install(QWebEngineProfile& profile);

    ZunAssetSchemeHandler& asset() const { return *asset_; }
    ZunDocSchemeHandler& doc() const { return *doc_; }

private:
    explicit PageSchemes(QWebEngineProfile& profile);

    ZunAssetSchemeHandler* asset_;
    ZunDocSchemeHandler* doc_;
};

}  // namespace pagepaint
