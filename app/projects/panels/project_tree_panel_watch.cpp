// Watching the folders that are expanded, and refreshing them when they
// change on disk.
#include <QDir>

#include "app/projects/panels/folder_watcher.h"
#include "app/projects/panels/project_tree_panel.h"

namespace zun_app {

void ProjectTreePanel::watch_directory(const QModelIndex& index) {
    if (!index.isValid() || !index.data(MultiRootFileModel::IsDirRole).toBool() ||
        index.data(MultiRootFileModel::MissingRole).toBool())
        return;
    const QString path = index.data(MultiRootFileModel::PathRole).toString();
    if (path.isEmpty()) return;
    // A folder that is gone, or that the system has no watch left for,
    // stays unwatched: the watcher refuses it and nothing else happens.
    watcher_->watch(QDir::toNativeSeparators(path));
}

void ProjectTreePanel::unwatch_directory(const QModelIndex& index) {
    watcher_->unwatch(QDir::toNativeSeparators(index.data(MultiRootFileModel::PathRole).toString()));
}

void ProjectTreePanel::on_directory_changed(const QString& path) {
    // The watched path is the row's own (a folder reached through a link
    // keeps the link's path); its canonical form only for other spellings.
    const QString folder = QDir::fromNativeSeparators(path);
    if (model_->contains_directory(folder)) {
        model_->refresh_directory(folder);
    } else {
        model_->refresh_directory(MultiRootFileModel::canonical(folder));
    }
}

void ProjectTreePanel::prune_watched() {
    prune_queued_ = false;
    const QStringList watched = watcher_->directories();
    for (const QString& native : watched) {
        if (!model_->contains_directory(QDir::fromNativeSeparators(native))) watcher_->unwatch(native);
    }
}

}  // namespace zun_app
