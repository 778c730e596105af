// The handlers of the two page schemes. Each answers a request at once,
// inside the start call: a refusal fails the request, a file is handed to the
// web engine as an open device that its own thread reads, so that no file is
// read on the GUI thread.
//
// The web engine of this Qt sets neither status nor headers of a scheme
// reply: a 404 answer fails the request as not found, a 405 answer as denied,
// and the document's policy reaches the page as an element of its entry.
#pragma once

#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include "web_preview_api.h"

class QWebEngineUrlRequestJob;

// Serves "zun-asset://assets/<path>" from below `folder`, and the base
// address itself (with no path) from the page held in memory.
class ZunAssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Empty: every request of a file fails.
    void set_folder(const QString& folder) { folder_ = folder; }
    const QString& folder() const { return folder_; }
    // UTF-8 HTML answered for the base address; empty: that request fails.
    void set_page(const QByteArray& page) { page_ = page; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString folder_;
    QByteArray page_;
};

// Serves "zun-doc://doc/<path>" from a document: its entry from memory,
// other files from below its folder.
class ZunDocSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // The document of the view, not owned; set to null before the view's
    // document goes, so that later requests are refused.
    void set_doc(const WebDocument* doc) { doc_ = doc; }
    const WebDocument* doc() const { return doc_; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    const WebDocument* doc_ = nullptr;
};
