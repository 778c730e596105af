// The source-control side of a window: the "git" activity and menu item, the
// refresh requests to the worker thread and the panel's commands.
//
// Stand-in for the version-control work: only `sync_vcs_nav` and the refresh
// round trip are real. The commands (diff, stage, unstage, commit, discard,
// ignore) need a provider's calls, which no loaded plug-in offers yet; each
// refreshes the panel and changes nothing.
#include <QAction>
#include <QTimer>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/projects/vcs/source_control_worker.h"
#include "app/settings_themes/widgets/activity_bar.h"
#include "app/shell/window/main_window.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {
constexpr int kRefreshDelayMs = 120;
}

void MainWindow::sync_vcs_nav() {
    const editor::LoadedPlugin* provider = plugin_manager().find_vcs_provider();
    const bool available = provider != nullptr;
    if (activity_bar_ != nullptr) activity_bar_->setItemEnabled(QStringLiteral("git"), available);
    if (source_control_action_ != nullptr) source_control_action_->setEnabled(available);
    if (!available && active_panel_ == QLatin1String("git")) collapse_panel();
}

// Without a provider there is no repository to look at: the panel shows its
// empty state at once. With one, the request goes to the worker after a short
// delay, so that bursts of root changes make one refresh.
void MainWindow::refresh_source_control() {
    if (source_control_panel_ == nullptr) return;
    const editor::LoadedPlugin* provider = plugin_manager().find_vcs_provider();
    const QString root = context_root();
    if (provider == nullptr || root.isEmpty()) {
        source_control_panel_->show_empty_state();
        return;
    }
    const quint64 epoch = ++source_control_epoch_;
    QTimer::singleShot(kRefreshDelayMs, this, [this, provider, root, epoch] {
        if (epoch != source_control_epoch_) return;
        emit requestSourceControlRefresh(reinterpret_cast<quintptr>(provider), 0, root, epoch);
    });
}

void MainWindow::on_source_control_refreshed(const QVector<ChangeItem>& items, const QString& branch, quint64 epoch) {
    // An answer to an older request than the last one is dropped.
    if (epoch != source_control_epoch_ || source_control_panel_ == nullptr) return;
    source_control_panel_->set_changes(items, branch);
}

void MainWindow::open_diff_tab(const QString&, int) { refresh_source_control(); }
void MainWindow::stage_file(const QString&) { refresh_source_control(); }
void MainWindow::unstage_file(const QString&) { refresh_source_control(); }
void MainWindow::stage_all() { refresh_source_control(); }
void MainWindow::unstage_all() { refresh_source_control(); }
void MainWindow::commit_changes(const QString&) { refresh_source_control(); }
void MainWindow::discard_file(const QString&) { refresh_source_control(); }
void MainWindow::add_to_gitignore(const QString&) { refresh_source_control(); }
void MainWindow::discard_all() { refresh_source_control(); }

}  // namespace zun_app
