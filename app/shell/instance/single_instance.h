// One copy of the editor per user: a second launch hands its paths to the
// running copy and exits. Both sides of the hand-over: the client tried
// first (sendToRunning) and the server the first copy keeps (startPrimary).
//
// The socket lives in the user's private runtime folder and is open to the
// user only; both sides check that the peer is the same user, the server answers a complete message with
// one acknowledgement byte, refuses messages over kMaxHandoverBytes and
// drops connections that stay idle for kIdleTimeoutMs. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace zun_app {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr int kConnectTimeoutMs = 300;
    // A running copy that took the connection may be busy starting up (its
    // event loop not yet turning); it gets this long to answer before the
    // caller opens a window of its own.
    static constexpr int kAckTimeoutMs = 5000;
    static constexpr int kDisconnectTimeoutMs = 1000;
    static constexpr int kIdleTimeoutMs = 5000;

    // `name` is the socket's file name (single_instance_name()); the folder
    // is resolved here once. An unusable folder is reported in one WARN line
    // and leaves the object without hand-over: both operations then fail.
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a running copy of this user acknowledged the whole message
    // within kAckTimeoutMs. Blocks (running a local event loop) for at most
    // the connect, acknowledgement and disconnect timeouts.
    bool sendToRunning(const QStringList& paths);

    // True when this process now listens under the name. A leftover socket
    // nobody answers on (a crashed copy) is removed and the name claimed; a
    // live copy of this user keeps it. The claim runs under an exclusive
    // lock on "<name>.lock" in the same folder, so that of two copies
    // claiming at once one takes the name and the other finds it live:
    // nobody removes a socket another copy has just made.
    bool startPrimary();

    // A launch's whole choice: hands `paths` to a running copy, else claims
    // the name; a launch that loses the name to a copy starting at the same
    // moment hands over to that copy, which gets kAckTimeoutMs for each of
    // kClaimRetries attempts to answer. True when the paths were handed over
    // (the caller ends); false when this process is to open its window.
    bool handOverOrClaim(const QStringList& paths);
    static constexpr int kClaimRetries = 4;

    // Closes the server, freeing the name; the object stays usable.
    void stop();

    // The socket's absolute path; empty without a usable folder.
    const QString& socketPath() const { return socket_path_; }

signals:
    // The paths of one complete, acknowledged message.
    void pathsReceived(const QStringList& paths);

private slots:
    void on_new_connection();

private:
    void accept(QLocalSocket* socket);
    bool listen();
    bool claim();

    QString name_;
    QString socket_path_;
    QLocalServer* server_ = nullptr;
};

}  // namespace zun_app
