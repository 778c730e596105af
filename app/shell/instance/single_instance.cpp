#include "app/shell/instance/single_instance.h"

#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "app/shell/instance/handover_message.h"
#include "app/shell/instance/peer_credentials.h"
#include "app/shell/instance/private_runtime_folder.h"
#include "editor/io/log.h"

namespace zun_app {

namespace {

void warn(const QString& message) {
    editor::log_line(editor::LogLevel::Warn, "instance", message.toUtf8().toStdString());
}

// True while the client still waits on its end: it has not closed the
// connection (a client that gave up on the acknowledgement has).
bool client_waiting(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) return false;
    char byte = 0;
    const ssize_t n = ::recv(static_cast<int>(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
    const RuntimeFolder folder = private_runtime_folder();
    if (folder.path.isEmpty())
        warn(QStringLiteral("no hand-over to a running copy: ") + folder.problem);
    else
        socket_path_ = folder.path + QLatin1Char('/') + name_;
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::sendToRunning(const QStringList& paths) {
    if (socket_path_.isEmpty()) return false;
    const QByteArray message = encode_handover(paths);
    if (message.size() > kMaxHandoverBytes) {
        warn(QStringLiteral("%1 paths are too many to hand over").arg(paths.size()));
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socket_path_, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    if (!peer_is_this_user(socket.socketDescriptor())) {
        warn(QStringLiteral("%1 is served by another user; not handing over").arg(socket_path_));
        socket.abort();
        return false;
    }
    if (socket.write(message) == -1) {
        socket.abort();
        return false;
    }
    socket.flush();

    // The writes and the answer are driven by a local loop, so a server in
    // this same thread (as in tests) is served too.
    bool acknowledged = false;
    bool answered = false;
    QEventLoop loop;
    const auto take_answer = [&] {
        if (answered || socket.bytesAvailable() < 1) return;
        char byte = 0;
        answered = socket.getChar(&byte);
        acknowledged = answered && byte == kHandoverAck;
        loop.quit();
    };
    const auto ended = [&] {
        take_answer();
        loop.quit();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::readyRead, &loop, take_answer);
    connect(&socket, &QLocalSocket::disconnected, &loop, ended);
    connect(&socket, &QLocalSocket::errorOccurred, &loop, ended);
    take_answer();
    if (!answered && socket.state() == QLocalSocket::ConnectedState) {
        deadline.start(kAckTimeoutMs);
        loop.exec();
    }
    socket.disconnect(&loop);

    if (!acknowledged) {
        socket.abort();
        return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kDisconnectTimeoutMs);
    return true;
}

bool SingleInstance::handOverOrClaim(const QStringList& paths) {
    if (socket_path_.isEmpty()) return false;
    if (sendToRunning(paths)) return true;
    for (int attempt = 0; attempt < kClaimRetries; ++attempt) {
        if (startPrimary()) return false;
        if (sendToRunning(paths)) return true;
    }
    warn(QStringLiteral("a running copy holds %1 but does not answer; opening a window of this copy").arg(socket_path_));
    return false;
}

bool SingleInstance::startPrimary() {
    if (socket_path_.isEmpty()) return false;
    if (server_ == nullptr) {
        server_ = new QLocalServer(this);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::on_new_connection);
    }
    if (server_->isListening()) return true;
    const QByteArray lock_path = QFile::encodeName(socket_path_ + QStringLiteral(".lock"));
    const int lock = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (lock < 0) {
        warn(QStringLiteral("cannot open the instance lock: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return claim();
    }
    // Held only while the name is claimed; the kernel lets it go with the
    // process, so a crashed copy never keeps it.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    const bool claimed = claim();
    ::close(lock);
    return claimed;
}

bool SingleInstance::claim() {
    if (listen()) return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;

    QLocalSocket probe;
    probe.connectToServer(socket_path_);
    const bool live = probe.waitForConnected(kConnectTimeoutMs);
    // Only this user can place a socket in the private folder, so a foreign
    // listener there is nobody's copy to defer to.
    const bool ours = live && peer_is_this_user(probe.socketDescriptor());
    probe.abort();
    if (ours) return false;
    QLocalServer::removeServer(socket_path_);
    return listen();
}

// Qt's access options bind beside the name and rename onto it, which would
// silently replace a live copy's socket; a plain bind fails on a taken
// name instead, and the socket is then closed to everyone but the user.
bool SingleInstance::listen() {
    if (!server_->listen(socket_path_)) return false;
    ::chmod(QFile::encodeName(socket_path_).constData(), S_IRWXU);
    return true;
}

void SingleInstance::stop() {
    if (server_ != nullptr) server_->close();
}

void SingleInstance::on_new_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) accept(socket);
}

void SingleInstance::accept(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peer_is_this_user(socket->socketDescriptor())) {
        warn(QStringLiteral("refused a hand-over from another user"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto reader = std::make_shared<HandoverReader>();
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(kIdleTimeoutMs);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });

    const auto read_step = [this, socket, reader, idle] {
        if (reader->status() != HandoverReader::Status::Incomplete) {
            socket->readAll();
            return;
        }
        switch (reader->feed(socket->readAll())) {
        case HandoverReader::Status::Incomplete:
            idle->start();
            return;
        case HandoverReader::Status::Invalid:
            warn(QStringLiteral("dropped a hand-over: ") + reader->problem());
            idle->stop();
            socket->abort();
            return;
        case HandoverReader::Status::Complete: {
            idle->stop();
            // A client that stopped waiting has already opened its own
            // window; taking its paths as well would open them twice.
            if (!client_waiting(socket)) {
                socket->abort();
                return;
            }
            const QStringList paths = reader->take_paths();
            socket->putChar(kHandoverAck);
            socket->flush();
            socket->disconnectFromServer();
            emit pathsReceived(paths);
            return;
        }
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, read_step);
    idle->start();
    if (socket->bytesAvailable() > 0) read_step();
}

}  // namespace zun_app
