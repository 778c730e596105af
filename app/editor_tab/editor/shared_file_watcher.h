// One file-system watcher for the whole process, shared by the editor tabs.
// Every QFileSystemWatcher holds its own inotify descriptor, and closing one
// waits on the kernel, so a watcher per tab made closing many tabs slow.
// Subscriptions are counted per path: two tabs on one file share its watch,
// which goes only when the last of them lets go. A subscription always
// re-arms the path's watch, so that it follows the file now at the path
// (inotify watches an inode, which an atomic replace leaves behind).
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QFileSystemWatcher;

namespace zun_app {

class SharedFileWatcher : public QObject {
    Q_OBJECT

public:
    using Notify = std::function<void()>;
    using Ticket = uint64_t;  // 0 is no subscription

    // The process's watcher, a child of the application object.
    static SharedFileWatcher& instance();
    // The watcher if one lives: subscriptions outliving the application
    // object have nothing left to give back.
    static SharedFileWatcher* existing();

    // Calls `notify` on every change of `path` (a file, or a folder's
    // entries) until the ticket is given back. 0 when the path cannot be
    // watched (it does not exist).
    Ticket subscribe(const QString& path, Notify notify);
    // Ends the subscription; the path's watch goes with its last one.
    void unsubscribe(Ticket ticket);

    // The paths watched now, for the process.
    QStringList files() const;
    QStringList directories() const;
    QFileSystemWatcher* watcher() const { return watcher_; }

private:
    explicit SharedFileWatcher(QObject* parent);
    void dispatch(const QString& path);

    struct Subscriber {
        Ticket ticket = 0;
        Notify notify;
    };
    QFileSystemWatcher* watcher_ = nullptr;
    QHash<QString, QList<Subscriber>> subscribers_;
    QHash<Ticket, QString> paths_;
    Ticket next_ = 1;
};

}  // namespace zun_app
