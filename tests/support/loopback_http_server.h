// A small HTTP/1.1 server on 127.0.0.1 for the tests and benchmarks of
// network clients: each path answers with a status and a body (held in
// memory or streamed from a file), at once, in a slow drip, stopping after
// some bytes, or never. It runs on a thread of its own, so a client that
// blocks its own thread, or a program such as curl, is served all the same.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace zun_test {

class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;     // sent when `file` is empty
        QString file;        // streamed from this file otherwise
        qint64 length = -1;  // Content-Length; -1: the body's own length
        bool silent = false;  // reads the request and never answers
        qint64 stall_after = -1;  // stops sending after this many body bytes
        int drip_bytes = 0;       // > 0: this many bytes every `drip_ms`
        int drip_ms = 0;
    };

    LoopbackHttpServer() {
        thread_.start();
        worker_ = new QObject;
        worker_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            worker_,
            [this] {
                server_ = new QTcpServer(worker_);
                server_->listen(QHostAddress::LocalHost, 0);
                port_ = server_->serverPort();
                QObject::connect(server_, &QTcpServer::newConnection, worker_, [this] {
                    while (QTcpSocket* socket = server_->nextPendingConnection()) serve(socket);
                });
            },
            Qt::BlockingQueuedConnection);
    }

    ~LoopbackHttpServer() {
        QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
    }

    // What `path` answers from now on; other paths answer 404.
    void route(const QString& path, const Response& response) {
        QMutexLocker lock(&mutex_);
        routes_.insert(path, response);
    }
    // How many requests reached `path`, and the last User-Agent sent.
    int requests(const QString& path) const {
        QMutexLocker lock(&mutex_);
        return counts_.value(path);
    }
    QByteArray last_user_agent() const {
        QMutexLocker lock(&mutex_);
        return user_agent_;
    }

private:
    struct Transfer {
        Response response;
        std::unique_ptr<QFile> file;
        qint64 sent = 0;
        qint64 total = 0;
    };

    static QByteArray reason(int status) {
        switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    void serve(QTcpSocket* socket) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, answered] {
            if (*answered) return;
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n")) return;
            const QList<QByteArray> lines = request->left(request->indexOf("\r\n\r\n")).split('\n');
            QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
            path = path.section(u'?', 0, 0);
            Response response;
            response.status = 404;
            response.body = "not here\n";
            {
                QMutexLocker lock(&mutex_);
                counts_[path] += 1;
                for (const QByteArray& line : lines) {
                    if (line.toLower().startsWith("user-agent:")) user_agent_ = line.mid(11).trimmed();
                }
                if (routes_.contains(path)) response = routes_.value(path);
            }
            *answered = true;
            answer(socket, response);
        });
    }

    void answer(QTcpSocket* socket, const Response& response) {
        if (response.silent) return;
        auto transfer = std::make_shared<Transfer>();
        transfer->response = response;
        if (!response.file.isEmpty()) {
            transfer->file = std::make_unique<QFile>(response.file);
            transfer->file->open(QIODevice::ReadOnly);
            transfer->total = transfer->file->size();
        } else {
            transfer->total = response.body.size();
        }
        const qint64 length = response.length >= 0 ? response.length : transfer->total;
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(length) +
                      "\r\nConnection: close\r\n\r\n");
        if (transfer->total == 0) {
            socket->disconnectFromHost();
            return;
        }
        if (response.drip_bytes > 0) {
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, transfer, timer] {
                if (!send_some(socket, *transfer, transfer->response.drip_bytes)) timer->stop();
            });
            timer->start(response.drip_ms);
            return;
        }
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, transfer] {
            if (socket->bytesToWrite() < (1 << 20)) send_some(socket, *transfer, 256 * 1024);
        });
        send_some(socket, *transfer, 256 * 1024);
    }

    // Sends up to `most` more bytes of the body; false once nothing is left
    // to send (the socket is closed when the whole body went out).
    static bool send_some(QTcpSocket* socket, Transfer& transfer, qint64 most) {
        qint64 end = transfer.total;
        if (transfer.response.stall_after >= 0) end = std::min(end, transfer.response.stall_after);
        const qint64 count = std::min(most, end - transfer.sent);
        if (count <= 0) return false;
        const QByteArray piece = transfer.file ? transfer.file->read(count)
                                               : transfer.response.body.mid(transfer.sent, count);
        socket->write(piece);
        transfer.sent += piece.size();
        if (transfer.sent >= transfer.total) {
            socket->disconnectFromHost();
            return false;
        }
        return piece.size() > 0;
    }

    QThread thread_;
    QObject* worker_ = nullptr;
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QHash<QString, Response> routes_;
    QHash<QString, int> counts_;
    QByteArray user_agent_;
};

}  // namespace zun_test
