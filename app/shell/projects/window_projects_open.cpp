// Opening and creating projects in a window, and what every project command
// shares: the refusal while another command, a modal dialog or a popup menu
// is running, the error box, the project sections of the folders panel and
// making a project's folder the active root.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

#include "app/projects/panels/multi_root_file_model.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/project_error_texts.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/sessions/session/session_records.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_restorer.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/lsp/lsp_binding.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_status.h"

namespace zun_app {

QString WindowProjects::open_refused_message() {
    return tr("Zun project was not opened: close the open dialog or menu first.");
}

QString WindowProjects::close_refused_message() {
    return tr("Zun project was not closed: close the open dialog or menu first.");
}

bool WindowProjects::refused(const QString& text) {
    if (!project_change_running_ && QApplication::activeModalWidget() == nullptr &&
        QApplication::activePopupWidget() == nullptr)
        return false;
    host_.show_status(text, kMessageMs);
    return true;
}

void WindowProjects::retract_status_line(const QString& text) { host_.end_status(text); }

bool WindowProjects::open_project(const QString& project_file) {
    MainWindow* window = main_window();
    if (window == nullptr) return false;
    SessionRecorder& recorder = window->session_recorder();
    SessionRestorer& restorer = window->session_restorer();
    const QString file = absolute_path(project_file);
    if (const OpenProject* open = open_projects_.find(file)) {
        const QString known = open->file;
        activate_folder_of(known, recorder.active_root_of(known));
        if (recorder.session_owner() && !recorder.restore_started()) restorer.set_startup_project(known);
        return true;
    }
    if (refused(open_refused_message())) return false;
    const QScopedValueRollback running(project_change_running_, true);

    const project::Result loaded = project::load(file);
    if (!loaded.ok()) {
        report_project_error(file, loaded.error);
        return false;
    }
    const bool restore_now = recorder.restore_started() || !recorder.session_owner();
    const bool pass_running = recorder.restoring();
    if (restore_now && !pass_running) recorder.begin_restore_pass();

    const QString added = open_projects_.add(file, loaded.folders, loaded.name).file;
    policy_.note_project_policy(added, loaded);
    show_project_sections();
    persist_open_projects();
    RecentFiles::projects().push(added);

    if (restore_now) {
        restorer.append_project_restore(added, pass_running);
    } else {
        restorer.set_startup_project(added);
        activate_folder_of(added, QString());
    }
    after_project_change();
    retract_status_line(open_refused_message());
    return true;
}

bool WindowProjects::create_project(const QString& project_file) {
    MainWindow* window = main_window();
    if (project_change_running_ || window == nullptr || folders_ == nullptr) return false;
    SessionRecorder& recorder = window->session_recorder();
    const QString file = absolute_path(project_file);
    const QString folder = project::folder_of(file);

    const project::Result existing = project::load(file);
    // A valid project written meanwhile (by another window) is opened, never
    // replaced: its folder list would be lost.
    if (existing.ok()) return open_project(file);
    if (existing.error == project::Error::Newer &&
        !WindowPrompts::current().ask_replace_project(host_.dialog_parent(), project::default_name(file)))
        return false;
    const project::Result created = project::create(file, folder);
    if (!created.ok()) {
        report_project_error(file, created.error);
        return false;
    }
    // The session, tables and indexes the project's ".zun" folder is about
    // to hold stay out of version control from the start.
    FileTableService::ensure_zun_gitignore(QFileInfo(file).absolutePath());

    bool restore_now = false;
    bool pass_running = false;
    if (open_projects_.find(file) == nullptr && (recorder.restore_started() || !recorder.session_owner()) &&
        !session::load(recorder.target_of(file)).tabs.isEmpty()) {
        restore_now = true;
        pass_running = recorder.restoring();
        if (!pass_running) recorder.begin_restore_pass();
    }

    roots_changing_ = true;
    recorder.set_persist_suspended(true);
    const QString added = open_projects_.add(file, created.folders, created.name).file;
    policy_.note_project_policy(added, created);
    show_project_sections();
    persist_open_projects();
    RecentFiles::projects().push(added);
    folders_->remove_root(folder);
    activate_folder_of(added, folder);
    recorder.set_persist_suspended(false);
    roots_changing_ = false;

    if (restore_now) window->session_restorer().append_project_restore(added, pass_running);
    persist_active_root();
    after_project_change();
    return true;
}

void WindowProjects::after_project_change() {
    sync_all_search_roots();
    if (MainWindow* window = main_window()) {
        window->status().update_title();
        window->source_control().refresh_source_control();
        window->lsp().schedule_lsp_root_check();
    }
}

bool WindowProjects::new_project_in(const QString& folder) {
    const QString file = project::project_file_in(folder);
    const bool done = QFileInfo::exists(file) ? open_project(file) : create_project(file);
    if (done) exclude_added_from_defender(project_folder_paths(file));
    return done;
}

bool WindowProjects::open_project_in(const QString& folder) {
    const QString file = project::project_file_in(folder);
    if (!QFileInfo::exists(file)) {
        WindowPrompts::current().inform_detail(host_.dialog_parent(), tr("Open Project"),
                                               tr("There is no project in this folder."),
                                               QDir::toNativeSeparators(folder));
        return false;
    }
    const bool done = open_project(file);
    if (done) exclude_added_from_defender(project_folder_paths(file));
    return done;
}

void WindowProjects::on_action_open_project() {
    const QString folder = WindowPrompts::current().choose_folder(host_.dialog_parent(), tr("Open Project"), QString());
    if (!folder.isEmpty()) open_project_in(folder);
}

void WindowProjects::on_action_new_project() {
    if (folders_ == nullptr) return;
    const QString folder =
        WindowPrompts::current().choose_folder(host_.dialog_parent(), tr("New Project"), folders_->active_root());
    if (!folder.isEmpty()) new_project_in(folder);
}

void WindowProjects::open_recent_project(const QString& path) {
    if (open_project(path)) exclude_added_from_defender(project_folder_paths(path));
}

void WindowProjects::report_project_error(const QString& project_file, project::Error error) {
    const int code = static_cast<int>(error);
    if (code < 1 || code > 6) return;
    const project::ErrorTexts texts = project::error_texts(error, project_file);
    WindowPrompts::current().warn(host_.dialog_parent(), texts.title, texts.text,
                                  QDir::toNativeSeparators(project_file));
    if (error == project::Error::NotFound) RecentFiles::projects().remove(project_file);
}

void WindowProjects::show_project_sections(const QString& except) {
    if (folders_ == nullptr) return;
    QList<MultiRootFileModel::ProjectSection> sections;
    for (const OpenProject& project : open_projects_.items()) {
        if (!except.isEmpty() && same_path(project.file, except)) continue;
        MultiRootFileModel::ProjectSection section{project.file, project.name, {}};
        for (const OpenProject::Folder& folder : project.folders) section.folders.append({folder.recorded, folder.unreachable});
        sections.append(section);
    }
    folders_->set_projects(sections);
    for (const OpenProject& project : open_projects_.items()) folders_->set_project_unsaved(project.file, project.not_stored);
}

// The last of the project's roots that is `folder`, or its `opened` form,
// wins; without one, the project's first root.
QString WindowProjects::activate_folder_of(const QString& project_file, const QString& folder) {
    if (folders_ == nullptr) return {};
    const QStringList roots = folders_->project_roots(project_file);
    QString candidate = roots.value(0);
    const OpenProject::Folder* entry = folder.isEmpty() ? nullptr : open_projects_.folder_of(project_file, folder);
    for (const QString& root : roots) {
        if ((!folder.isEmpty() && same_path(root, folder)) || (entry != nullptr && same_path(root, entry->opened)))
            candidate = root;
    }
    if (!candidate.isEmpty()) folders_->set_active_root(candidate);
    return candidate;
}

}  // namespace zun_app
