// Folders and projects of a window.
//
// Stand-in for the projects subsystem: folders open as free roots of the
// folders panel, but projects cannot be opened, created, closed or renamed
// yet, and no window hands search roots to the file-table service. The
// folders panel's project requests find no open project and do nothing;
// the virus-scanner exclusion says it is not available on this system. The
// projects issue replaces these members in place.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QStatusBar>

#include "app/projects/panels/project_tree_panel.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

void MainWindow::sync_search_roots() {}

void MainWindow::sync_all_search_roots() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget)) window->sync_search_roots();
    }
}

void MainWindow::on_action_open_folder() {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Open Folder"),
                                                             folders_ != nullptr ? folders_->active_root() : QString());
    if (!folder.isEmpty()) open_path(folder);
}

void MainWindow::on_action_new_project() {}
void MainWindow::on_action_open_project() {}

void MainWindow::open_project(const QString& project_file) {
    statusBar()->showMessage(tr("Projects cannot be opened yet: %1").arg(QDir::toNativeSeparators(project_file)), 4000);
}

void MainWindow::close_project(const QString&) {}
void MainWindow::close_projects_except(const QString&) {}
void MainWindow::rename_project(const QString&) {}

QString MainWindow::target_project() const {
    if (folders_ != nullptr) {
        const QString current = folders_->current_project();
        if (!current.isEmpty()) return current;
    }
    if (open_projects_.size() == 1) return open_projects_.items().front().file;
    return {};
}

void MainWindow::add_folder_to_project(const QString& project_file, const QString&) {
    if (open_projects_.find(project_file) == nullptr) return;
}

void MainWindow::remove_folder_from_project(const QString& project_file, const QString&) {
    if (open_projects_.find(project_file) == nullptr) return;
}

// There is no virus scanner to configure on this system.
void MainWindow::offer_defender_exclusion(const QStringList&) {
    statusBar()->showMessage(tr("Virus-scanner exclusions are not available on this system."), kRuleErrorMs);
}

void MainWindow::open_search_settings(const QString& project_file) {
    if (open_projects_.find(project_file) == nullptr) return;
}

bool MainWindow::project_can_hold(const QString& project_file, const QString&) {
    return open_projects_.find(project_file) != nullptr;
}

// With no project open every root of the folders panel is a free root.
void MainWindow::persist_workspace_folders() {
    if (folders_ == nullptr) return;
    QSettings().setValue(QStringLiteral("workspace/folders"), folders_->roots());
}

void MainWindow::persist_active_root() {
    if (folders_ == nullptr) return;
    QSettings().setValue(QStringLiteral("workspace/activeRoot"), folders_->active_root());
    persist_session_tabs();
}

}  // namespace zun_app

namespace zun_app {

// Interim stand-ins (replaced by the projects work): projects cannot be
// opened, so a recent project is simply opened again; there is no
// source-control panel to refresh, no difference tab to rebuild or block,
// and this platform has no virus scanner whose exclusions could be offered.
void MainWindow::open_recent_project(const QString& path) { open_project(path); }
void MainWindow::exclude_added_from_defender(const QStringList&) {}

void MainWindow::rebuild_diff_tabs_for_path(const QString&) {}
void MainWindow::update_diff_tabs_blocked() {}

}  // namespace zun_app
