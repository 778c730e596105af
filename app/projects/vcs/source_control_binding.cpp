#include "app/projects/vcs/source_control_binding.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <utility>

#include "app/projects/vcs/source_control_panel.h"
#include "app/projects/vcs/source_control_worker.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {
constexpr int kRefreshDelayMs = 120;
}

SourceControlBinding::SourceControlBinding(editor::PluginManager& plugins, SourceControlPanel* panel,
                                           std::function<QString()> context_root, QObject* parent)
    : QObject(parent), plugins_(plugins), panel_(panel), context_root_(std::move(context_root)) {
    if (panel_ != nullptr) {
        connect(panel_, &SourceControlPanel::openDiff, this, &SourceControlBinding::open_diff_tab);
        connect(panel_, &SourceControlPanel::stageFile, this, &SourceControlBinding::stage_file);
        connect(panel_, &SourceControlPanel::unstageFile, this, &SourceControlBinding::unstage_file);
        connect(panel_, &SourceControlPanel::stageAll, this, &SourceControlBinding::stage_all);
        connect(panel_, &SourceControlPanel::unstageAll, this, &SourceControlBinding::unstage_all);
        connect(panel_, &SourceControlPanel::commitRequested, this, &SourceControlBinding::commit_changes);
        connect(panel_, &SourceControlPanel::discardFile, this, &SourceControlBinding::discard_file);
        connect(panel_, &SourceControlPanel::ignoreFile, this, &SourceControlBinding::add_to_gitignore);
        connect(panel_, &SourceControlPanel::discardAll, this, &SourceControlBinding::discard_all);
    }

    qRegisterMetaType<QVector<zun_app::ChangeItem>>("QVector<zun_app::ChangeItem>");
    thread_ = new QThread(this);
    worker_ = new SourceControlWorker;
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(this, &SourceControlBinding::requestSourceControlRefresh, worker_, &SourceControlWorker::refresh);
    connect(worker_, &SourceControlWorker::refreshed, this, &SourceControlBinding::on_source_control_refreshed);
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
    if (stop_source_control_thread(kSourceControlStopMs)) return;
    // Still running: it must outlive the window instead of being destroyed
    // while it runs.
    thread_->setParent(nullptr);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
}

void SourceControlBinding::sync_vcs_nav() { emit navAvailable(plugins_.find_vcs_provider() != nullptr); }

// Without a provider there is no repository to look at: the panel shows its
// empty state at once. With one, the request goes to the worker after a short
// delay, so that bursts of root changes make one refresh.
void SourceControlBinding::refresh_source_control() {
    if (panel_ == nullptr) return;
    const editor::LoadedPlugin* provider = plugins_.find_vcs_provider();
    const QString root = context_root_ ? context_root_() : QString();
    if (provider == nullptr || root.isEmpty()) {
        panel_->show_empty_state();
        return;
    }
    const quint64 epoch = ++epoch_;
    QTimer::singleShot(kRefreshDelayMs, this, [this, provider, root, epoch] {
        if (epoch != epoch_) return;
        emit requestSourceControlRefresh(reinterpret_cast<quintptr>(provider), 0, root, epoch);
    });
}

void SourceControlBinding::on_source_control_refreshed(const QVector<ChangeItem>& items, const QString& branch,
                                                       quint64 epoch) {
    // An answer to an older request than the last one is dropped.
    if (epoch != epoch_ || panel_ == nullptr) return;
    panel_->set_changes(items, branch);
}

void SourceControlBinding::open_diff_tab(const QString&, int) { refresh_source_control(); }
void SourceControlBinding::stage_file(const QString&) { refresh_source_control(); }
void SourceControlBinding::unstage_file(const QString&) { refresh_source_control(); }
void SourceControlBinding::stage_all() { refresh_source_control(); }
void SourceControlBinding::unstage_all() { refresh_source_control(); }
void SourceControlBinding::commit_changes(const QString&) { refresh_source_control(); }
void SourceControlBinding::discard_file(const QString&) { refresh_source_control(); }
void SourceControlBinding::add_to_gitignore(const QString&) { refresh_source_control(); }
void SourceControlBinding::discard_all() { refresh_source_control(); }

}  // namespace zun_app
