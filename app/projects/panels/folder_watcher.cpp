#include "app/projects/panels/folder_watcher.h"

#include <QDeadlineTimer>
#include <QFileSystemWatcher>
#include <QThread>

#include "app/projects/panels/listing_threads.h"

namespace zun_app {

namespace {

// How long the destructor waits for a thread stuck in a watch call.
constexpr int kStopWaitMs = 2000;

}  // namespace

FolderWatcher::FolderWatcher(QObject* parent)
    : QObject(parent), thread_(new QThread), watcher_(new QFileSystemWatcher),
      mailbox_(std::make_shared<GuiMailbox>(this)) {
    thread_->setObjectName(QStringLiteral("zun-watch"));
    watcher_->moveToThread(thread_);
    connect(thread_, &QThread::finished, watcher_, &QObject::deleteLater);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::directoryChanged);
    thread_->start();
}

FolderWatcher::~FolderWatcher() {
    mailbox_->close();
    disconnect(watcher_, nullptr, this, nullptr);
    thread_->quit();
    if (thread_->wait(QDeadlineTimer(kStopWaitMs))) {
        delete thread_;
        return;
    }
    // Stuck on a mount that does not answer: the thread and its watcher are
    // left to the end of the process rather than waited for.
}

void FolderWatcher::watch(const QString& path) {
    if (path.isEmpty() || watched_.contains(path)) return;
    watched_.insert(path);
    QMetaObject::invokeMethod(watcher_, [watcher = watcher_, mailbox = mailbox_, path, this] {
        const bool added = watcher->addPath(path);
        mailbox->post([this, path, added] {
            if (!watched_.contains(path)) return;  // given up meanwhile
            if (added) {
                established_.insert(path);
            } else {
                watched_.remove(path);
            }
        });
    }, Qt::QueuedConnection);
}

void FolderWatcher::unwatch(const QString& path) {
    if (!watched_.remove(path)) return;
    established_.remove(path);
    QMetaObject::invokeMethod(watcher_, [watcher = watcher_, path] { watcher->removePath(path); },
                              Qt::QueuedConnection);
}

}  // namespace zun_app
