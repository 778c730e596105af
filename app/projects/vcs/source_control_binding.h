// The source-control binding of a window: whether a version-control
// provider is there to show ("git" and the Source Control item), the worker
// thread and its refresh round trip, and the panel's commands.
//
// Stand-in for the version-control work: only `sync_vcs_nav` and the refresh
// round trip are real. The commands (diff, stage, unstage, commit, discard,
// ignore) need a provider's calls, which no loaded plug-in offers yet; each
// refreshes the panel and changes nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QThread;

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

    // `context_root` gives the folder whose repository the panel shows.
    SourceControlBinding(editor::PluginManager& plugins, SourceControlPanel* panel,
                         std::function<QString()> context_root, QObject* parent = nullptr);
    // Stops the thread as stop_at_window_end does, unless that ran already.
    ~SourceControlBinding() override;

    // Says through navAvailable whether an enabled version-control provider
    // is loaded.
    void sync_vcs_nav();
    SourceControlPanel* source_control_panel() const { return panel_; }
    void refresh_source_control();
    void on_source_control_refreshed(const QVector<zun_app::ChangeItem>& items, const QString& branch, quint64 epoch);
    void open_diff_tab(const QString& path, int axis);
    void stage_file(const QString& path);
    void unstage_file(const QString& path);
    void stage_all();
    void unstage_all();
    void commit_changes(const QString& message);
    void discard_file(const QString& path);
    void add_to_gitignore(const QString& path);
    void discard_all();

    QThread* source_control_thread() const { return thread_; }
    // Asks the source-control thread to quit and waits up to `bound_ms`;
    // false (logged) when it was still running then.
    bool stop_source_control_thread(int bound_ms);
    // At the window's end: stops the thread, or leaves a hanging one to end
    // on its own and go then.
    void stop_at_window_end();

signals:
    void requestSourceControlRefresh(quintptr info_ptr, quintptr ctx, const QString& repo_root, quint64 epoch);
    // Whether "git" and the Source Control item are offered.
    void navAvailable(bool available);

private:
    editor::PluginManager& plugins_;
    SourceControlPanel* panel_;
    std::function<QString()> context_root_;
    quint64 epoch_ = 0;
    QThread* thread_ = nullptr;
    SourceControlWorker* worker_ = nullptr;
    bool stopped_at_end_ = false;
};

}  // namespace zun_app
