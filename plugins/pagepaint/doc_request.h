// Answers of the document scheme: what a request of a page in document mode
// gets (its entry page from memory, a file below its folder, or a refusal),
// the headers each answer carries, and the entry page's address.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "web_preview_api.h"

namespace pagepaint {

// The document prefix, "zun-doc://doc/".
inline const QString kDocPrefix = QStringLiteral("zun-doc://doc/");
// What a request is answered from once its view is gone.
inline const WebDocument kGone{};

struct DocResponse {
    int status = 404;                     // 200, 404 or 405
    QByteArray reason = "Not Found";      // "OK", "Not Found" or "Method Not Allowed"
    QByteArray content_type;              // empty: no Content-Type header
    QByteArray body;
    QByteArray file_path;                 // not empty: the body is this file's contents
};

// `request_path` is the URL text after the document prefix. Only GET is
// served; the entry name (after percent-decoding) is answered from memory,
// anything else from below the document's folder.
DocResponse serve_doc_request(const WebDocument& document, const QByteArray& method, const QString& request_path);

// The document's content security policy, "default-src 'none'" when it has
// none.
QByteArray doc_policy(const WebDocument& document);

// In order: Content-Type (when the answer has one), Content-Security-Policy
// (`doc_policy`), X-Content-Type-Options, Cache-Control.
QList<QPair<QByteArray, QByteArray>> doc_response_headers(const WebDocument& document, const DocResponse& response);

// The prefix followed by the entry name's percent-encoded UTF-8 bytes
// (everything but letters, digits and "-._~" encoded, slashes included).
QUrl doc_entry_url(const QString& prefix, const QString& entry);

}  // namespace pagepaint
