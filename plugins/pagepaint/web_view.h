// The view widget of the page renderer and the web engine objects behind it.
//
// `WkWebView` is what `create_view` returns. It keeps whatever it is asked
// to show until its first show, then makes its web view (`ZunWebView`) in a
// layout, on an off-the-record profile of its own that serves the two page
// schemes, and loads the page (asset mode, `load_html`) or the document
// (document mode, `load_document`). Pages of asset mode post messages to the
// host through `window.webkit.messageHandlers.zun`; document pages cannot.
#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <functional>
#include <memory>

#include "web_preview_api.h"

class QTimer;
class QWebEngineProfile;
class QWebEngineNewWindowRequest;
class WkWebView;

namespace pagepaint {
class PageSchemes;
}

// The web engine view inside a `WkWebView`. Its key filter lets the
// window's shortcuts win over the page's own editing keys, except select
// all, copy, paste and cut, and undo and redo while the page's block editor
// is open.
class ZunWebView : public QWebEngineView {
    Q_OBJECT

public:
    explicit ZunWebView(WkWebView* host);

    WkWebView* qtHost = nullptr;  // not owned
    bool blockEditorOpen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
};

// The page of a view: the navigation rules of both modes.
class ZunNavDelegate : public QWebEnginePage {
    Q_OBJECT

public:
    explicit ZunNavDelegate(QWebEngineProfile* profile, QObject* parent);

    bool docMode = false;
    bool docScripts = false;
    bool entryArmed = false;
    QUrl entry;
    // The host's own load of a page in asset mode, let through once in
    // document mode too.
    QUrl hostLoad;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

private:
    void on_new_window(QWebEngineNewWindowRequest& request);
};

// The object "zun" of the page's web channel: every page message arrives
// here and goes on as JSON text.
class ZunScriptMessageHandler : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The message as JSON text and the query of the posting page's address.
    std::function<void(const QString&, const QString&)> onMessage;

    Q_INVOKABLE void postMessage(const QJsonValue& body, const QString& page);
};

class WkWebView : public QWidget {
    Q_OBJECT

public:
    explicit WkWebView(QWidget* parent);
    ~WkWebView() override;

    void load_html(const QString& html, const QUrl& base);
    bool load_document(const WebDocument& document);
    void set_message_handler(std::function<void(const QString&)> handler) { message_handler = std::move(handler); }
    void print_to_pdf(const QString& pdf_path, std::function<void(bool)> done);
    void render_and_export(const QString& html, const QUrl& base, const QString& pdf_path,
                           std::function<void(bool)> done);

    ZunWebView* web() const { return web_view; }
    bool in_doc_mode() const { return doc_mode; }

    // How long a render-and-export waits for its page (10000 ms); tests
    // shorten it.
    static int export_timeout_ms;
    // How long a new page waits for the load in flight at most (2000 ms).
    static int load_wait_ms;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void init_view();
    void flush();
    void flush_document();
    void route_message(const QString& text, quint64 page_load);
    void on_render_done();
    void finish_export(bool ok);
    void on_load_finished();

    ZunWebView* web_view = nullptr;
    QWebEngineProfile* profile = nullptr;
    pagepaint::PageSchemes* schemes = nullptr;
    ZunNavDelegate* nav_delegate = nullptr;
    ZunScriptMessageHandler* message_bridge = nullptr;
    QString pending_html;
    QString asset_folder;
    WebDocument doc;
    bool doc_mode = false;
    bool doc_pending = false;
    bool view_created = false;
    QString export_path;
    std::function<void(bool)> export_done;
    bool exporting = false;
    QTimer* export_timer = nullptr;
    // Each page load has its own address, "zun-asset://assets/?p=<n>", and
    // its messages name it. Only the page loaded for the export now running
    // ends its wait, not an earlier page still loading ahead of it.
    quint64 export_serial = 0;   // the render-and-export now running
    quint64 pending_export = 0;  // that of the page waiting to load; 0: none
    quint64 load_serial = 0;     // the last page load
    quint64 export_load = 0;     // the load of the running export's page; 0: none
    bool loading = false;
    QTimer* load_wait = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::function<void(const QString&)> message_handler;
};
