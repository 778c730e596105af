#include "web_view.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include <string_view>

#include "doc_navigation.h"
#include "doc_request.h"
#include "editor/io/atomic_file_writer.h"
#include "page_html.h"
#include "page_schemes.h"
#include "scheme_handlers.h"

int WkWebView::export_timeout_ms = 10000;
int WkWebView::load_wait_ms = 2000;

namespace {

const QString kRenderDone = QStringLiteral("\"zun:render-done\"");
const QString kEditBegin = QStringLiteral("\"zun:edit-begin\"");
const QString kEditEnd = QStringLiteral("\"zun:edit-end\"");

// Defines window.webkit.messageHandlers.zun.postMessage on the page's web
// channel; messages posted before the channel is up wait in a queue.
const char kMessageShim[] = R"JS(
(function () {
  if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined') return;
  var queue = [], target = null;
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.zun = {
    postMessage: function (body) { if (target) target.postMessage(body, location.search); else queue.push(body); }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    target = channel.objects.zun;
    queue.splice(0).forEach(function (body) { target.postMessage(body, location.search); });
  });
})();
)JS";

void open_outside(const QUrl& url) {
    if (!QDesktopServices::openUrl(url))
        qWarning("[pagepaint] could not open link: %s", qUtf8Printable(url.toDisplayString()));
}

}  // namespace

// ---- ZunWebView

ZunWebView::ZunWebView(WkWebView* host) : QWebEngineView(host), qtHost(host) {
    setContextMenuPolicy(Qt::NoContextMenu);
}

void ZunWebView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    // The engine's render widget, which takes the focus and the keys.
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

bool ZunWebView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || qtHost == nullptr)
        return QWebEngineView::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    const int code = key->key();
    const bool function_key = code >= Qt::Key_F1 && code <= Qt::Key_F12;
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !function_key) return false;
    const bool ctrl_only = mods == Qt::ControlModifier;
    const bool in_page =
        (ctrl_only && (code == Qt::Key_A || code == Qt::Key_C || code == Qt::Key_V || code == Qt::Key_X)) ||
        (blockEditorOpen && ((ctrl_only && (code == Qt::Key_Y || code == Qt::Key_Z)) ||
                             (mods == (Qt::ControlModifier | Qt::ShiftModifier) && code == Qt::Key_Z)));
    if (in_page) {
        event->accept();
    } else {
        event->ignore();  // the window's shortcut, when there is one, takes the key
    }
    return true;
}

// ---- ZunNavDelegate

ZunNavDelegate::ZunNavDelegate(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::newWindowRequested, this, &ZunNavDelegate::on_new_window);
}

bool ZunNavDelegate::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    const bool link = type == NavigationTypeLinkClicked;
    if (!docMode) {
        if (!link) return true;
        const QUrl here = this->url();
        if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == here.adjusted(QUrl::RemoveFragment))
            return true;
        if (pagepaint::opens_outside(url)) {
            open_outside(url);
        } else {
            qWarning("[pagepaint] refused link: %s", qUtf8Printable(url.toDisplayString()));
        }
        return false;
    }
    if (is_main_frame && type == NavigationTypeTyped && !hostLoad.isEmpty() && url == hostLoad) {
        hostLoad.clear();
        return true;
    }
    bool armed = is_main_frame ? entryArmed : false;
    QUrl asked = url;
    if (type == NavigationTypeFormSubmitted || type == NavigationTypeReload) asked.setFragment(QString());
    const pagepaint::NavVerdict verdict = pagepaint::doc_navigation(asked, entry, link, &armed);
    if (is_main_frame) entryArmed = armed;
    if (verdict == pagepaint::NavVerdict::OpenOutside) {
        open_outside(url);
        return false;
    }
    return verdict == pagepaint::NavVerdict::Allow;
}

void ZunNavDelegate::on_new_window(QWebEngineNewWindowRequest& request) {
    // No window is ever opened; a web link the user asked for opens outside.
    if (!request.isUserInitiated()) return;
    const QUrl url = request.requestedUrl();
    if (docMode) {
        bool armed = false;
        if (pagepaint::doc_navigation(url, entry, true, &armed) == pagepaint::NavVerdict::OpenOutside)
            open_outside(url);
    } else if (pagepaint::opens_outside(url)) {
        open_outside(url);
    }
}

// ---- ZunScriptMessageHandler

void ZunScriptMessageHandler::postMessage(const QJsonValue& body, const QString& page) {
    if (!onMessage) return;
    QByteArray json;
    if (body.isString()) {
        json = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        json = json.mid(1, json.size() - 2);
    } else if (body.isObject()) {
        json = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        json = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    } else {
        qWarning("[pagepaint] dropped page message: unserializable body");
        return;
    }
    onMessage(QString::fromUtf8(json), page);
}

// ---- WkWebView

WkWebView::WkWebView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pagepaintView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WkWebView::~WkWebView() {
    if (schemes != nullptr) schemes->doc().set_doc(nullptr);
    alive.reset();
    message_handler = nullptr;
    export_done = nullptr;
    if (message_bridge != nullptr) message_bridge->onMessage = nullptr;
    // The page goes before its profile.
    delete web_view;
    web_view = nullptr;
    delete nav_delegate;
    nav_delegate = nullptr;
    delete profile;
    profile = nullptr;
}

void WkWebView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!view_created) init_view();
}

void WkWebView::init_view() {
    view_created = true;
    profile = new QWebEngineProfile(this);  // no storage name: off the record
    schemes = pagepaint::PageSchemes::install(*profile);
    schemes->doc().set_doc(&doc);
    connect(profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        if (doc_mode) download->cancel();
    });

    nav_delegate = new ZunNavDelegate(profile, nullptr);
    nav_delegate->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    message_bridge = new ZunScriptMessageHandler(this);
    std::weak_ptr<bool> weak = alive;
    message_bridge->onMessage = [this, weak](const QString& text, const QString& page) {
        if (weak.expired()) return;
        route_message(text, QUrlQuery(page.mid(1)).queryItemValue(QStringLiteral("p")).toULongLong());
    };
    auto* channel = new QWebChannel(nav_delegate);
    channel->registerObject(QStringLiteral("zun"), message_bridge);
    nav_delegate->setWebChannel(channel);

    QFile channel_js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QByteArray script_text;
    if (channel_js.open(QIODevice::ReadOnly)) script_text = channel_js.readAll();
    else qWarning("[pagepaint] the web channel script is missing; pages cannot post messages");
    QWebEngineScript script;
    script.setName(QStringLiteral("zun-messages"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(script_text) + QString::fromLatin1(kMessageShim));
    nav_delegate->scripts().insert(script);

    web_view = new ZunWebView(this);
    web_view->setPage(nav_delegate);
    layout()->addWidget(web_view);
    connect(nav_delegate, &QWebEnginePage::loadFinished, this, [this](bool) { on_load_finished(); });

    flush();
    flush_document();
}

void WkWebView::load_html(const QString& html, const QUrl& base) {
    if (web_view != nullptr) web_view->blockEditorOpen = false;
    if (html.isEmpty()) return;
    pending_html = html;
    pending_export = 0;
    export_load = 0;  // a running export's page is replaced
    asset_folder = base.toLocalFile();
    if (web_view != nullptr) flush();
}

bool WkWebView::load_document(const WebDocument& document) {
    doc = document;
    doc_mode = true;
    doc_pending = true;
    if (web_view != nullptr) flush_document();
    return true;
}

void WkWebView::flush() {
    if (web_view == nullptr || pending_html.isEmpty()) return;
    if (loading) {
        // One load at a time: this page waits for the one in flight, at
        // most load_wait_ms; a later page replaces it while it waits.
        if (load_wait == nullptr) {
            load_wait = new QTimer(this);
            load_wait->setSingleShot(true);
            connect(load_wait, &QTimer::timeout, this, [this] {
                loading = false;
                flush();
            });
        }
        if (!load_wait->isActive()) load_wait->start(load_wait_ms);
        return;
    }
    if (load_wait != nullptr) load_wait->stop();
    schemes->asset().set_folder(asset_folder);
    const QByteArray bytes = pending_html.toUtf8();
    const QUrl address(pagepaint::kAssetBase + QStringLiteral("?p=%1").arg(++load_serial));
    // The base element names the page's own address, so that an anchor of
    // the page stays in it.
    schemes->asset().set_page(exporting
                                  ? pagepaint::absolutize_asset_refs(bytes, pagepaint::kAssetBase.toLatin1())
                                  : pagepaint::inject_base_href(bytes, address.toEncoded()));
    pending_html.clear();
    if (pending_export != 0 && pending_export == export_serial) export_load = load_serial;
    pending_export = 0;
    loading = true;
    nav_delegate->hostLoad = address;
    nav_delegate->load(address);
}

void WkWebView::flush_document() {
    if (web_view == nullptr || !doc_pending) return;
    doc_pending = false;
    const QUrl entry = pagepaint::doc_entry_url(pagepaint::kDocPrefix, doc.entry);
    nav_delegate->docMode = true;
    nav_delegate->docScripts = doc.scripts;
    nav_delegate->entry = entry;
    nav_delegate->entryArmed = true;
    // Document pages cannot talk to the host.
    nav_delegate->scripts().clear();
    nav_delegate->setWebChannel(nullptr);
    nav_delegate->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, doc.scripts);
    nav_delegate->load(entry);
}

void WkWebView::on_load_finished() {
    loading = false;
    if (!pending_html.isEmpty()) flush();
}

void WkWebView::route_message(const QString& text, quint64 page_load) {
    if (doc_mode) return;
    if (text == kRenderDone) {
        if (!exporting || export_load == 0 || page_load != export_load) return;
        if (export_timer != nullptr) export_timer->stop();
        QTimer::singleShot(0, this, [this] { on_render_done(); });
        return;
    }
    if (text == kEditBegin && web_view != nullptr) web_view->blockEditorOpen = true;
    if (text == kEditEnd && web_view != nullptr) web_view->blockEditorOpen = false;
    if (auto handler = message_handler) handler(text);
}

void WkWebView::on_render_done() {
    if (!exporting) return;
    print_to_pdf(export_path, [this](bool ok) { finish_export(ok); });
}

void WkWebView::render_and_export(const QString& html, const QUrl& base, const QString& pdf_path,
                                  std::function<void(bool)> done) {
    export_path = pdf_path;
    export_done = std::move(done);  // one still waiting is dropped uncalled
    exporting = true;
    if (export_timer == nullptr) {
        export_timer = new QTimer(this);
        export_timer->setSingleShot(true);
        connect(export_timer, &QTimer::timeout, this, [this] { finish_export(false); });
    }
    export_timer->start(export_timeout_ms);
    ++export_serial;
    export_load = 0;
    if (web_view != nullptr) web_view->blockEditorOpen = false;
    if (html.isEmpty()) return;
    pending_html = html;
    asset_folder = base.toLocalFile();
    pending_export = export_serial;
    if (web_view != nullptr) flush();
}

void WkWebView::finish_export(bool ok) {
    if (!exporting) return;
    exporting = false;
    if (export_timer != nullptr) export_timer->stop();
    auto done = std::move(export_done);
    export_done = nullptr;
    if (done) done(ok);
}

void WkWebView::print_to_pdf(const QString& pdf_path, std::function<void(bool)> done) {
    if (web_view == nullptr || window()->windowHandle() == nullptr) {
        if (done) done(false);
        return;
    }
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                             QPageLayout::Point);
    std::weak_ptr<bool> weak = alive;
    nav_delegate->printToPdf(
        [weak, pdf_path, done = std::move(done)](const QByteArray& pdf) {
            if (weak.expired() || !done) return;
            if (!pdf.startsWith("%PDF-")) {
                qWarning("[pagepaint] printing the page gave no PDF");
                done(false);
                return;
            }
            editor::AtomicFileWriter writer;
            const bool ok = writer.open(QFile::encodeName(pdf_path).toStdString()) &&
                            writer.write(std::string_view(pdf.constData(), size_t(pdf.size()))) && writer.commit();
            if (!ok) {
                qWarning("[pagepaint] could not write the PDF %s: %s", qUtf8Printable(pdf_path),
                         writer.failure_message().c_str());
            }
            done(ok);
        },
        layout);
}
