#include "doc_request.h"

#include <QFile>
#include <QMimeDatabase>

#include <exception>

#include "doc_path.h"

namespace pagepaint {

namespace {

DocResponse not_found() { return {}; }

QString before_first(const QString& text, QChar mark) {
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.left(at);
}

}  // namespace

DocResponse serve_doc_request(const WebDocument& document, const QByteArray& method, const QString& request_path) {
    if (method != "GET") return {405, "Method Not Allowed", {}, {}, {}};
    try {
        const QString path = before_first(before_first(request_path, u'?'), u'#');
        if (QUrl::fromPercentEncoding(path.toUtf8()) == document.entry) {
            return {200, "OK", "text/html; charset=utf-8", document.html, {}};
        }
        const QByteArray request = request_path.toUtf8();
        const auto file = resolve_doc_path(QFile::encodeName(document.folder).toStdString(),
                                           std::string_view(request.constData(), size_t(request.size())));
        if (!file) return not_found();
        const QByteArray file_path = QByteArray::fromStdString(file->native());
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QFile::decodeName(file_path), QMimeDatabase::MatchExtension);
        return {200, "OK", type.name().toUtf8(), {}, file_path};
    } catch (const std::exception&) {
        return not_found();
    }
}

QByteArray doc_policy(const WebDocument& document) {
    return document.csp.isEmpty() ? QByteArray("default-src 'none'") : document.csp;
}

QList<QPair<QByteArray, QByteArray>> doc_response_headers(const WebDocument& document, const DocResponse& response) {
    using Header = QPair<QByteArray, QByteArray>;
    QList<Header> headers;
    if (!response.content_type.isEmpty()) headers.append(Header("Content-Type", response.content_type));
    headers.append(Header("Content-Security-Policy", doc_policy(document)));
    headers.append(Header("X-Content-Type-Options", "nosniff"));
    headers.append(Header("Cache-Control", "no-store"));
    return headers;
}

QUrl doc_entry_url(const QString& prefix, const QString& entry) {
    return QUrl(prefix + QString::fromLatin1(QUrl::toPercentEncoding(entry)), QUrl::TolerantMode);
}

}  // namespace pagepaint
