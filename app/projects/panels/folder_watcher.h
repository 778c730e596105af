// The file-system watches on a panel's expanded folders: a
// QFileSystemWatcher living on a thread of its own. Adding an inotify watch
// makes the kernel walk every cached entry of the folder (a sixth of a
// second for a million), and on a mount that does not answer it would not
// return at all; neither may hold up the GUI thread. Reports of changed
// folders come back to the GUI thread.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;
class QThread;

namespace zun_app {

class GuiMailbox;

class FolderWatcher : public QObject {
    Q_OBJECT

public:
    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;

    // Starts watching `path` (native separators). A folder that is gone, or
    // that the system has no watch left for, is dropped again without a
    // message once the watcher thread has tried it.
    void watch(const QString& path);
    void unwatch(const QString& path);
    // The folders asked for and not refused, as far as the GUI thread knows.
    QStringList directories() const { return watched_.values(); }
    bool is_watched(const QString& path) const { return watched_.contains(path); }
    // Whether the watcher thread has the watch in place.
    bool is_established(const QString& path) const { return established_.contains(path); }

signals:
    void directoryChanged(const QString& path);

private:
    QThread* thread_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;  // lives on thread_
    std::shared_ptr<GuiMailbox> mailbox_;
    QSet<QString> watched_;
    QSet<QString> established_;
};

}  // namespace zun_app
