// The source-control worker of a window, living on the window's own thread:
// it asks the version-control provider for the changed files and the branch
// of a folder and sends them back tagged with the request's epoch. Also one
// changed file as the panel and the commands see it.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_app {

struct ChangeItem {
    QString abs_path;  // repository root + "/" + rel_path
    QString rel_path;  // as the provider gave it, '/'-separated
    QString name;      // after the last '/' of rel_path
    QString folder;    // before it, empty at the top
    uint32_t index_status = EDITOR_VCS_STATUS_NONE;
    uint32_t worktree_status = EDITOR_VCS_STATUS_NONE;
};

// The items of `list` in its order, but the editor's own lock files (paths
// ending in ".editor.lock", compared with case); paths are decoded as UTF-8,
// so bytes that are not show as U+FFFD. Empty for a null list.
QVector<ChangeItem> build_change_items(const EditorVcsChangeList* list, const QString& repo_root);

class SourceControlWorker : public QObject {
    Q_OBJECT

public:
    // The operations of run_paths.
    static constexpr int kStagePaths = 0;
    static constexpr int kUnstagePaths = 1;
    static constexpr int kDiscardPaths = 2;
    // The provider's entry for `op`: null for an unknown operation or an
    // entry the provider lacks.
    using PathEntry = int (*)(const char*);
    static PathEntry path_entry(const EditorPluginInfo& info, int op);

    // `newest_epoch`, written by the window, names its latest request; a
    // queued request older than it is skipped without calling the provider.
    explicit SourceControlWorker(std::shared_ptr<const std::atomic<quint64>> newest_epoch = {},
                                 QObject* parent = nullptr);

public slots:
    // `info_ptr` is the provider's descriptor (plug-ins stay loaded for the
    // process's life), null for none.
    void refresh(quintptr info_ptr, const QString& ctx_path, const QString& repo_root, quint64 epoch);
    // Stages, unstages or discards each path in order, one provider call
    // per path (the interface takes one path at a time); many thousands
    // of them take minutes, so they run here rather than on the GUI thread.
    void run_paths(quintptr info_ptr, int op, const QStringList& paths);

signals:
    // `repo_root` is the root the request named, so that the window knows
    // which repository the list belongs to.
    void refreshed(const QVector<zun_app::ChangeItem>& items, const QString& branch, quint64 epoch,
                   const QString& repo_root);
    // Each path's result (an unknown operation or a missing entry: -5).
    void pathsDone(int op, const QStringList& paths, const QVector<int>& results);

private:
    std::shared_ptr<const std::atomic<quint64>> newest_epoch_;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::ChangeItem)
