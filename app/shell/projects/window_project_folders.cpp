// Changing an open project from a window: its folders, its name and its
// search rules file; the window that wrote the project file tells every
// other window to reload it, so that they all show the same project.
#include <QDir>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/search_panel/rules/project_search.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/sessions/roads/open_ways.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_status.h"

namespace zun_app {

QString WindowProjects::unsaved_change_message() {
    return tr("Zun project file could not be saved; the change is not stored.");
}

QString WindowProjects::network_folder_message() {
    return tr("A network folder cannot be part of a project stored on another server or on a local disk. It stays in "
              "Folders.");
}

QString WindowProjects::backslash_folder_message() {
    return tr("A folder whose path holds a backslash cannot be part of a project. It stays in Folders.");
}

void WindowProjects::add_root(const QString& folder) {
    if (folders_ != nullptr) folders_->add_root(folder);
}

// A project file stores a folder in its portable form, which turns every
// backslash into a separator: a folder whose name holds one would come back
// as another folder, so it is refused rather than stored wrongly.
bool WindowProjects::project_can_hold(const QString& project_file, const QString& folder) {
    if (reach_of(project_file, folder) != 0) {
        host_.show_status(network_folder_message(), kMessageMs);
        return false;
    }
    const QString base = project::folder_of(project_file);
    if (!same_path(from_portable_path(base, to_portable_path(base, folder)), folder)) {
        host_.show_status(backslash_folder_message(), kMessageMs);
        return false;
    }
    return true;
}

bool WindowProjects::take_folder_outcome(const QString& key, project::Error error) {
    if (error == project::Error::NotWritten) {
        host_.show_status(unsaved_change_message(), kMessageMs);
        return true;
    }
    if (error != project::Error::None) {
        report_project_error(key, error);
        return false;
    }
    return true;
}

void WindowProjects::add_folder_to_project(const QString& project_file, const QString& folder) {
    const OpenProject* open = open_projects_.find(project_file);
    if (open == nullptr) return;
    const QString key = open->file;
    if (!project_can_hold(key, folder)) return;
    const project::Error error = open_projects_.add_folder(key, folder);
    if (!take_folder_outcome(key, error)) return;
    show_project_sections();
    // Held in memory only, the folder stays free as well: the next start
    // would not find it in the project.
    const OpenProject* edited = open_projects_.find(key);
    if (folders_ != nullptr && edited != nullptr && !edited->not_stored) folders_->remove_root(folder);
    host_.persist_session_tabs();
    if (error == project::Error::None) tell_other_windows(key);
    exclude_added_from_defender(QStringList{folder});
}

void WindowProjects::remove_folder_from_project(const QString& project_file, const QString& folder) {
    const OpenProject* open = open_projects_.find(project_file);
    if (open == nullptr) return;
    const QString key = open->file;
    const project::Error error = open_projects_.remove_folder(key, folder);
    if (!take_folder_outcome(key, error)) return;
    if (folders_ != nullptr && reach_of(key, folder) == 0) folders_->remove_root(folder);
    show_project_sections();
    host_.persist_session_tabs();
    if (error != project::Error::None) return;  // the stored table stays with the unstored change
    tell_other_windows(key);
    FileTableService::instance().forget_project_folder(key, folder);
}

void WindowProjects::rename_project(const QString& project_file) {
    const OpenProject* open = open_projects_.find(project_file);
    if (open == nullptr) return;
    const QString key = open->file;
    const std::optional<QString> name =
        WindowPrompts::current().ask_text(host_.dialog_parent(), tr("Rename Project"), tr("Project name:"), open->name);
    if (name) set_project_name(key, *name);
}

// A blank or unchanged name writes nothing, and everything is refreshed
// all the same.
bool WindowProjects::set_project_name(const QString& project_file, const QString& name) {
    const OpenProject* open = open_projects_.find(project_file);
    if (open == nullptr) return false;
    const QString key = open->file;
    const project::Error error = open_projects_.rename(key, name);
    if (error != project::Error::None) {
        report_project_error(key, error);
        return false;
    }
    show_project_sections();
    if (MainWindow* window = main_window()) window->status().update_title();
    tell_other_windows(key);
    return true;
}

void WindowProjects::open_search_settings(const QString& project_file) {
    QString error;
    const QString path = project_search::ensure_template(project_file, &error);
    if (path.isEmpty()) {
        host_.show_status(
            tr("Could not create %1: %2").arg(QDir::toNativeSeparators(project_search::path_for(project_file)), error),
            kMessageMs);
        return;
    }
    if (MainWindow* window = main_window()) window->open_ways().open_paths(QStringList{path});
}

// Every window reloads first, then the search roots of all windows are
// synced once (a reload that changes no root, as a rename, needs it too).
void WindowProjects::tell_other_windows(const QString& project_file) {
    bool reloaded = false;
    for (WindowProjects* other : QList<WindowProjects*>(all())) {
        if (other != this && other->reload_without_sync(project_file)) reloaded = true;
    }
    if (reloaded) sync_all_search_roots();
}

void WindowProjects::reload_project_folders(const QString& project_file) {
    if (reload_without_sync(project_file)) sync_all_search_roots();
}

bool WindowProjects::reload_without_sync(const QString& project_file) {
    const OpenProject* open = open_projects_.find(project_file);
    if (open == nullptr) return false;
    const QString key = open->file;
    const project::Result loaded = project::load(key);
    if (!loaded.ok()) return false;
    open_projects_.add(key, loaded.folders, loaded.name);
    policy_.note_project_policy(key, loaded);
    show_project_sections();
    if (folders_ != nullptr) {
        for (const QString& root : folders_->project_roots(key)) folders_->remove_root(root);
    }
    if (MainWindow* window = main_window()) {
        window->status().update_title();
        window->source_control().refresh_source_control();
    }
    host_.persist_session_tabs();
    return true;
}

}  // namespace zun_app
