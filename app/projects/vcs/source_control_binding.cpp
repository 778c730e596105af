#include "app/projects/vcs/source_control_binding.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <utility>

#include "app/projects/vcs/source_control_panel.h"
#include "app/projects/vcs/source_control_worker.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

SourceControlBinding::SourceControlBinding(editor::PluginManager& plugins, SourceControlPanel* panel, Window window,
                                           QObject* parent)
    : QObject(parent), plugins_(plugins), panel_(panel), window_(std::move(window)) {
    qRegisterMetaType<QVector<zun_app::ChangeItem>>("QVector<zun_app::ChangeItem>");
    thread_ = new QThread(this);
    worker_ = new SourceControlWorker(newest_epoch_);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(this, &SourceControlBinding::requestSourceControlRefresh, worker_, &SourceControlWorker::refresh);
    connect(worker_, &SourceControlWorker::refreshed, this, &SourceControlBinding::on_source_control_refreshed);
    connect(this, &SourceControlBinding::requestPaths, worker_, &SourceControlWorker::run_paths);
    connect(worker_, &SourceControlWorker::pathsDone, this,
            [this](int op, const QStringList& paths, const QVector<int>& results) {
                paths_running_ = false;
                if (panel_ != nullptr) panel_->setEnabled(true);
                emit pathsFinished(op, paths, results);
            });
    thread_->start(QThread::InheritPriority);
}

SourceControlBinding::~SourceControlBinding() {
    if (!stopped_at_end_) stop_at_window_end();
}

bool SourceControlBinding::stop_source_control_thread(int bound_ms) {
    if (thread_ == nullptr || !thread_->isRunning()) return true;
    thread_->quit();
    if (thread_->wait(QDeadlineTimer(bound_ms))) return true;
    // A provider call that hangs must not hang the window's close: the
    // thread is left to end on its own.
    qWarning("source control: the worker thread did not stop within %d ms", bound_ms);
    return false;
}

void SourceControlBinding::stop_at_window_end() {
    stopped_at_end_ = true;
    if (scm_refresh_timer_ != nullptr) scm_refresh_timer_->stop();
    raise_epoch();  // whatever is still queued is skipped
    if (stop_source_control_thread(kSourceControlStopMs)) return;
    // Still running: it must outlive the window instead of being destroyed
    // while it runs.
    thread_->setParent(nullptr);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
}

void SourceControlBinding::sync_vcs_nav() { emit navAvailable(plugins_.find_vcs_provider() != nullptr); }

void SourceControlBinding::raise_epoch() {
    ++scm_epoch_;
    newest_epoch_->store(scm_epoch_, std::memory_order_release);
}

// An empty state shown here supersedes any result still on its way.
void SourceControlBinding::show_empty_state(const QString& text) {
    if (scm_refresh_timer_ != nullptr) scm_refresh_timer_->stop();
    scm_pending_.info = nullptr;
    raise_epoch();
    panel_->set_empty_state(text);
}

void SourceControlBinding::refresh_source_control() {
    if (panel_ == nullptr) return;
    const editor::LoadedPlugin* provider = plugins_.find_vcs_provider();
    if (provider == nullptr || provider->info == nullptr || provider->info->vcs_status == nullptr) {
        show_empty_state(tr("No version control provider"));
        return;
    }
    const QString ctx = window_.context_root ? window_.context_root() : QString();
    if (ctx.isEmpty()) {
        show_empty_state(tr("No folder open"));
        return;
    }
    QString root = window_.repo_root_of ? window_.repo_root_of(ctx) : QString();
    if (root.isEmpty()) root = ctx;
    // The root shown (and committed to) changes only with the result that
    // belongs to it, in on_source_control_refreshed.
    scm_pending_ = Pending{provider->info, ctx, root};
    if (scm_refresh_timer_ == nullptr) {
        scm_refresh_timer_ = new QTimer(this);
        scm_refresh_timer_->setSingleShot(true);
        scm_refresh_timer_->setInterval(kRefreshSettleMs);
        connect(scm_refresh_timer_, &QTimer::timeout, this, &SourceControlBinding::dispatch_source_control_refresh);
    }
    scm_refresh_timer_->start();
}

void SourceControlBinding::dispatch_source_control_refresh() {
    if (scm_pending_.info == nullptr) return;
    raise_epoch();
    emit requestSourceControlRefresh(reinterpret_cast<quintptr>(scm_pending_.info), scm_pending_.ctx,
                                     scm_pending_.repo_root, scm_epoch_);
}

void SourceControlBinding::refresh_source_control_if_active() {
    if (window_.active_panel && window_.active_panel() == QLatin1String("git")) refresh_source_control();
}

void SourceControlBinding::on_source_control_refreshed(const QVector<ChangeItem>& items, const QString& branch,
                                                       quint64 epoch, const QString& repo_root) {
    if (epoch != scm_epoch_ || panel_ == nullptr) return;
    scm_repo_root_ = repo_root;
    scm_staged_paths_.clear();
    scm_unstaged_paths_.clear();
    scm_discardable_paths_.clear();
    for (const ChangeItem& item : items) {
        if (item.index_status != EDITOR_VCS_STATUS_NONE) scm_staged_paths_.append(item.abs_path);
        if (item.worktree_status != EDITOR_VCS_STATUS_NONE) scm_unstaged_paths_.append(item.abs_path);
        if (item.worktree_status != EDITOR_VCS_STATUS_NONE && item.worktree_status != EDITOR_VCS_STATUS_UNTRACKED)
            scm_discardable_paths_.append(item.abs_path);
    }
    panel_->set_branch(branch);
    if (items.isEmpty()) {
        panel_->set_empty_state(branch.isEmpty() ? tr("Not a git repository") : tr("No changes"));
    } else {
        panel_->set_changes(items);
    }
}

bool SourceControlBinding::run_paths(int op, const QStringList& paths) {
    if (paths_running_) return false;
    const editor::LoadedPlugin* provider = plugins_.find_vcs_provider();
    if (provider == nullptr || provider->info == nullptr) return false;
    if (SourceControlWorker::path_entry(*provider->info, op) == nullptr) return false;
    paths_running_ = true;
    if (panel_ != nullptr) panel_->setEnabled(false);
    emit requestPaths(reinterpret_cast<quintptr>(provider->info), op, paths);
    return true;
}

}  // namespace zun_app
