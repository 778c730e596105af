#include "app/editor_tab/editor/shared_file_watcher.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QPointer>

namespace zun_app {

namespace {

// Lives as long as the application object; a later one gets its own.
QPointer<SharedFileWatcher>& shared() {
    static QPointer<SharedFileWatcher> watcher;
    return watcher;
}

}  // namespace

SharedFileWatcher& SharedFileWatcher::instance() {
    if (shared().isNull()) shared() = new SharedFileWatcher(QCoreApplication::instance());
    return *shared();
}

SharedFileWatcher* SharedFileWatcher::existing() { return shared().data(); }

SharedFileWatcher::SharedFileWatcher(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &SharedFileWatcher::dispatch);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SharedFileWatcher::dispatch);
}

SharedFileWatcher::Ticket SharedFileWatcher::subscribe(const QString& path, Notify notify) {
    if (path.isEmpty()) return 0;
    // Re-armed for every subscriber: the watch may still sit on a file that
    // was replaced at the path, or inotify dropped it with a deleted file.
    watcher_->removePath(path);
    if (!watcher_->addPath(path)) {
        // The others' watch is gone too; they hear of it when they re-arm.
        return 0;
    }
    const Ticket ticket = next_++;
    subscribers_[path].append(Subscriber{ticket, std::move(notify)});
    paths_.insert(ticket, path);
    return ticket;
}

void SharedFileWatcher::unsubscribe(Ticket ticket) {
    const auto at = paths_.constFind(ticket);
    if (at == paths_.constEnd()) return;
    const QString path = *at;
    paths_.erase(at);
    auto list = subscribers_.find(path);
    if (list == subscribers_.end()) return;
    list->removeIf([ticket](const Subscriber& s) { return s.ticket == ticket; });
    if (list->isEmpty()) {
        subscribers_.erase(list);
        watcher_->removePath(path);
    }
}

// A subscriber's reaction may end or renew subscriptions of this path
// (re-arming the watch), or delete other tabs: each one still subscribed
// when its turn comes is told, once.
void SharedFileWatcher::dispatch(const QString& path) {
    const auto list = subscribers_.constFind(path);
    if (list == subscribers_.constEnd()) return;
    QList<Ticket> tickets;
    for (const Subscriber& s : *list) tickets.append(s.ticket);
    for (Ticket ticket : tickets) {
        if (!paths_.contains(ticket)) continue;
        const auto now = subscribers_.constFind(path);
        if (now == subscribers_.constEnd()) return;
        for (const Subscriber& s : *now) {
            if (s.ticket != ticket) continue;
            const Notify notify = s.notify;  // the call may erase the entry
            notify();
            break;
        }
    }
}

QStringList SharedFileWatcher::files() const { return watcher_->files(); }

QStringList SharedFileWatcher::directories() const { return watcher_->directories(); }

}  // namespace zun_app
