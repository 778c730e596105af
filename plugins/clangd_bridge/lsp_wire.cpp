#include "lsp_wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace lsp {

namespace {

constexpr QByteArrayView kHeaderEnd("\r\n\r\n");
constexpr QByteArrayView kLengthField("Content-Length:");

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QByteArray request(int id, const QString& method, const QJsonObject& params) {
    return compact(QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                               {QStringLiteral("method"), method},
                               {QStringLiteral("params"), params}});
}

QByteArray notify(const QString& method, const QJsonObject& params) {
    return compact(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                               {QStringLiteral("method"), method},
                               {QStringLiteral("params"), params}});
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

QByteArray frame(QByteArrayView body) {
    QByteArray framed = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    framed.append(body);
    return framed;
}

QByteArray build_initialize(int id, const QString& root_uri) {
    const QJsonObject capabilities{
        {QStringLiteral("textDocument"),
         QJsonObject{{QStringLiteral("publishDiagnostics"), QJsonObject{}},
                     {QStringLiteral("synchronization"), QJsonObject{}}}}};
    return request(id, QStringLiteral("initialize"),
                   QJsonObject{{QStringLiteral("capabilities"), capabilities},
                               {QStringLiteral("processId"), QJsonValue::Null},
                               {QStringLiteral("rootUri"),
                                root_uri.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(root_uri)}});
}

QByteArray build_initialized() { return notify(QStringLiteral("initialized"), {}); }

QByteArray build_did_open(const QString& uri, const QString& language_id, int version, const QString& text) {
    return notify(QStringLiteral("textDocument/didOpen"),
                  QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("languageId"), language_id},
                                                                           {QStringLiteral("text"), text},
                                                                           {QStringLiteral("uri"), uri},
                                                                           {QStringLiteral("version"), version}}}});
}

QByteArray build_did_change(const QString& uri, int version, const QString& text) {
    return notify(QStringLiteral("textDocument/didChange"),
                  QJsonObject{{QStringLiteral("contentChanges"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}},
                              {QStringLiteral("textDocument"),
                               QJsonObject{{QStringLiteral("uri"), uri}, {QStringLiteral("version"), version}}}});
}

QByteArray build_did_close(const QString& uri) {
    return notify(QStringLiteral("textDocument/didClose"),
                  QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri}}}});
}

QByteArray build_shutdown(int id) { return request(id, QStringLiteral("shutdown"), {}); }

QByteArray build_exit() { return notify(QStringLiteral("exit"), {}); }

void FrameReader::warn(const std::string& text) const {
    if (warn_) warn_(text);
}

void FrameReader::append(QByteArrayView bytes) {
    if (skipping_ > 0) {
        const size_t passed = std::min(skipping_, static_cast<size_t>(bytes.size()));
        skipping_ -= passed;
        bytes = bytes.sliced(static_cast<qsizetype>(passed));
    }
    buffer_.append(bytes);
}

std::optional<QByteArray> FrameReader::next() {
    for (;;) {
        if (skipping_ > 0) {
            const size_t passed = std::min(skipping_, static_cast<size_t>(buffer_.size()));
            buffer_.remove(0, static_cast<qsizetype>(passed));
            skipping_ -= passed;
            if (skipping_ > 0) return std::nullopt;
        }
        const qsizetype header_end = buffer_.indexOf(kHeaderEnd);
        if (header_end < 0) {
            if (static_cast<size_t>(buffer_.size()) > kMaxBody) {
                warn("the server wrote " + std::to_string(buffer_.size()) + " bytes without a header's end; dropped");
                buffer_.clear();
            }
            return std::nullopt;
        }
        const qsizetype body_start = header_end + kHeaderEnd.size();
        const QByteArrayView header = QByteArrayView(buffer_).first(header_end);
        const qsizetype field = header.indexOf(kLengthField);
        if (field < 0) {
            warn("a header without Content-Length was skipped");
            buffer_.remove(0, body_start);
            continue;
        }
        qsizetype at = field + kLengthField.size();
        while (at < header.size() && is_space(header[at])) ++at;
        uint64_t length = 0;
        bool too_long = false;
        for (; at < header.size() && header[at] >= '0' && header[at] <= '9'; ++at) {
            length = length * 10 + static_cast<uint64_t>(header[at] - '0');
            if (length > kMaxBody) too_long = true;
            if (length > (uint64_t{1} << 60)) break;  // no need to read further digits
        }
        if (too_long) {
            warn("a body of " + std::to_string(length) + " bytes is over the 64 MiB limit; skipped");
            buffer_.remove(0, body_start);
            skipping_ = static_cast<size_t>(length);
            continue;
        }
        if (static_cast<uint64_t>(buffer_.size() - body_start) < length) return std::nullopt;
        QByteArray body = buffer_.mid(body_start, static_cast<qsizetype>(length));
        buffer_.remove(0, body_start + static_cast<qsizetype>(length));
        return body;
    }
}

}  // namespace lsp
