#include "scheme_handlers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

#include "asset_content_type.h"
#include "doc_path.h"
#include "doc_request.h"
#include "page_schemes.h"
#include "policy_meta.h"
#include "served_file.h"

namespace {

bool starts_with_ignoring_case(const QByteArray& text, const QByteArray& prefix) {
    return text.size() >= prefix.size() && text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

void reply_with_bytes(QWebEngineUrlRequestJob* job, const QByteArray& content_type, const QByteArray& bytes) {
    auto* body = new QBuffer(job);
    body->setData(bytes);
    body->open(QIODevice::ReadOnly);
    job->reply(content_type, body);
}

void reply_with_file(QWebEngineUrlRequestJob* job, const QByteArray& content_type, const QByteArray& path) {
    std::unique_ptr<QFile> file = pagepaint::open_served_file(path);
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile* device = file.release();
    device->setParent(job);
    job->reply(content_type, device);
}

}  // namespace

void ZunAssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QByteArray url = job->requestUrl().toEncoded();
    const QByteArray base = pagepaint::kAssetBase.toLatin1();
    if (!starts_with_ignoring_case(url, base)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray rest = url.mid(base.size());
    if (rest.isEmpty() || rest.startsWith('?') || rest.startsWith('#')) {
        if (page_.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply_with_bytes(job, "text/html; charset=utf-8", page_);
        return;
    }
    if (folder_.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const auto file = pagepaint::resolve_doc_path(QFile::encodeName(folder_).toStdString(),
                                                  std::string_view(rest.constData(), size_t(rest.size())));
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray path = QByteArray::fromStdString(file->native());
    reply_with_file(job, pagepaint::asset_content_type(QFileInfo(QFile::decodeName(path)).fileName()), path);
}

void ZunDocSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const WebDocument& document = doc_ != nullptr ? *doc_ : pagepaint::kGone;
    pagepaint::DocResponse response;
    const QByteArray url = job->requestUrl().toEncoded();
    const QByteArray prefix = pagepaint::kDocPrefix.toLatin1();
    if (doc_ != nullptr && starts_with_ignoring_case(url, prefix)) {
        QByteArray method = job->requestMethod();
        if (method.isEmpty()) method = "GET";
        response = pagepaint::serve_doc_request(document, method, QString::fromUtf8(url.mid(prefix.size())));
    }
    if (response.status == 405) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (response.status != 200) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (!response.file_path.isEmpty()) {
        reply_with_file(job, response.content_type, response.file_path);
        return;
    }
    reply_with_bytes(job, response.content_type,
                     pagepaint::with_policy_meta(response.body, pagepaint::doc_policy(document)));
}
