// The source-control binding of a window: whether a version-control
// provider is there to show ("git" and the Source Control item), the worker
// thread with its refresh round trip and its runs over many paths, and the
// path lists the commands use. The commands themselves, which reach the
// window's tabs, are the window's (WindowSourceControl).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QTimer;
struct EditorPluginInfo;

namespace editor {
class PluginManager;
}

namespace zun_app {

class SourceControlPanel;
class SourceControlWorker;
struct ChangeItem;

class SourceControlBinding : public QObject {
    Q_OBJECT

public:
    // How long the window's end waits for the source-control thread.
    static constexpr int kSourceControlStopMs = 1000;
    // Requests closer together than this make one query.
    static constexpr int kRefreshSettleMs = 120;

    // What the binding asks of the window.
    struct Window {
        // The folder whose repository the panel shows; empty for none.
        std::function<QString()> context_root;
        // The work tree holding a folder; empty when it is in none.
        std::function<QString(const QString&)> repo_root_of;
        // The id of the side panel shown now ("git" for this one).
        std::function<QString()> active_panel;
    };

    SourceControlBinding(editor::PluginManager& plugins, SourceControlPanel* panel, Window window,
                         QObject* parent = nullptr);
    // Stops the thread as stop_at_window_end does, unless that ran already.
    ~SourceControlBinding() override;

    // Says through navAvailable whether an enabled version-control provider
    // is loaded.
    void sync_vcs_nav();
    SourceControlPanel* source_control_panel() const { return panel_; }

    // Shows an empty state at once when there is no provider or no folder;
    // otherwise asks the worker, once the requests have settled.
    void refresh_source_control();
    void dispatch_source_control_refresh();
    void refresh_source_control_if_active();
    void on_source_control_refreshed(const QVector<zun_app::ChangeItem>& items, const QString& branch, quint64 epoch,
                                     const QString& repo_root);

    // Runs `op` (SourceControlWorker::kStagePaths, kUnstagePaths or
    // kDiscardPaths) over `paths` in order on the source-control thread,
    // with the panel off until pathsFinished. False, doing nothing, without
    // a provider entry for it or while another run is going.
    bool run_paths(int op, const QStringList& paths);
    bool paths_running() const { return paths_running_; }

    // The epoch of the newest request or empty state; raising it drops
    // every result still on its way.
    quint64 scm_epoch() const { return scm_epoch_; }
    void raise_epoch();
    // The repository of the list the panel shows (set with the result).
    const QString& scm_repo_root() const { return scm_repo_root_; }
    const QStringList& scm_staged_paths() const { return scm_staged_paths_; }
    const QStringList& scm_unstaged_paths() const { return scm_unstaged_paths_; }
    // Unstaged paths but untracked ones.
    const QStringList& scm_discardable_paths() const { return scm_discardable_paths_; }

    QThread* source_control_thread() const { return thread_; }
    // Asks the source-control thread to quit and waits up to `bound_ms`;
    // false (logged) when it was still running then.
    bool stop_source_control_thread(int bound_ms);
    // At the window's end: stops the thread, or leaves a hanging one to end
    // on its own and go then.
    void stop_at_window_end();

signals:
    void requestSourceControlRefresh(quintptr info_ptr, const QString& ctx, const QString& repo_root, quint64 epoch);
    // Whether "git" and the Source Control item are offered.
    void navAvailable(bool available);
    void requestPaths(quintptr info_ptr, int op, const QStringList& paths);
    // The provider's result for each path of a run_paths, in order.
    void pathsFinished(int op, const QStringList& paths, const QVector<int>& results);

private:
    struct Pending {
        const EditorPluginInfo* info = nullptr;
        QString ctx;
        QString repo_root;
    };

    void show_empty_state(const QString& text);

    editor::PluginManager& plugins_;
    SourceControlPanel* panel_;
    Window window_;
    QTimer* scm_refresh_timer_ = nullptr;
    quint64 scm_epoch_ = 0;
    // The epoch as the worker reads it, to skip superseded requests.
    std::shared_ptr<std::atomic<quint64>> newest_epoch_ = std::make_shared<std::atomic<quint64>>(0);
    Pending scm_pending_;
    QString scm_repo_root_;
    QStringList scm_staged_paths_;
    QStringList scm_unstaged_paths_;
    QStringList scm_discardable_paths_;
    QThread* thread_ = nullptr;
    SourceControlWorker* worker_ = nullptr;
    bool stopped_at_end_ = false;
    bool paths_running_ = false;
};

}  // namespace zun_app
