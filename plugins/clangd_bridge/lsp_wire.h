// The language server's wire: JSON-RPC bodies framed by a Content-Length
// header in both directions, the messages the bridge sends, and the reader
// that cuts the server's output into bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lsp {

// "Content-Length: <n>\r\n\r\n" followed by the body.
QByteArray frame(QByteArrayView body);

// The bodies the bridge sends, as compact JSON.
QByteArray build_initialize(int id, const QString& root_uri);  // an empty root URI is sent as null
QByteArray build_initialized();
QByteArray build_did_open(const QString& uri, const QString& language_id, int version, const QString& text);
QByteArray build_did_change(const QString& uri, int version, const QString& text);
QByteArray build_did_close(const QString& uri);
QByteArray build_shutdown(int id);
QByteArray build_exit();

// Holds what the server wrote and has not been returned as a body yet. A
// header block without a length is skipped, and a body longer than
// `kMaxBody` is passed over without being kept, each with one warning, so
// the reader neither stalls nor holds more than the cap and one read.
class FrameReader {
public:
    static constexpr size_t kMaxBody = size_t{64} << 20;

    explicit FrameReader(std::function<void(const std::string&)> warn = {}) : warn_(std::move(warn)) {}

    void append(QByteArrayView bytes);
    // One complete body, removed with its header; nothing while none is whole.
    std::optional<QByteArray> next();
    size_t buffered() const { return static_cast<size_t>(buffer_.size()); }

private:
    void warn(const std::string& text) const;

    QByteArray buffer_;
    size_t skipping_ = 0;  // bytes of an oversized body still to pass over
    std::function<void(const std::string&)> warn_;
};

}  // namespace lsp
