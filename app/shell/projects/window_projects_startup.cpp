// What of the first window's workspace survives a restart: its free
// folders, its active root and its open projects, kept as settings keys
// that only the window keeping the session writes, and the projects opened
// at start-up from them and from the command line.
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "app/projects/panels/project_tree_panel.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_restorer.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_status.h"

namespace zun_app {

namespace {

constexpr char kFoldersKey[] = "workspace/folders";
constexpr char kActiveRootKey[] = "workspace/activeRoot";
constexpr char kOpenKey[] = "project/open";
constexpr char kCurrentKey[] = "project/current";

}  // namespace

void WindowProjects::persist_workspace_folders() {
    if (folders_ == nullptr || !session_owner()) return;
    QSettings().setValue(QLatin1String(kFoldersKey), folders_->free_roots());
}

// Nothing is stored in the middle of a create or close: the value stored
// at its end is the active root after the change.
void WindowProjects::persist_active_root() {
    if (folders_ == nullptr || roots_changing_) return;
    if (session_owner() && main_window()->session_recorder().restore_started())
        QSettings().setValue(QLatin1String(kActiveRootKey), folders_->active_root());
    host_.persist_session_tabs();
}

void WindowProjects::persist_open_projects() {
    if (!session_owner()) return;
    QStringList files;
    for (const OpenProject& project : open_projects_.items()) files.append(project.file);
    QSettings().setValue(QLatin1String(kOpenKey), files);
}

// "project/current" is the older single project; it is read only while no
// list of open projects was ever stored (an empty list counts as stored).
void WindowProjects::open_startup_projects(const QStringList& project_files) {
    MainWindow* window = main_window();
    if (window == nullptr) return;
    QStringList to_open;
    QStringList candidates;
    const QSettings settings;
    if (settings.contains(QLatin1String(kOpenKey))) {
        for (const QString& file : settings.value(QLatin1String(kOpenKey)).toStringList()) to_open.append(absolute_path(file));
    } else if (const QString current = settings.value(QLatin1String(kCurrentKey)).toString(); !current.isEmpty()) {
        to_open.append(absolute_path(current));
        candidates.append(absolute_path(current));
    }
    for (const QString& given : project_files) {
        if (!project::is_project_file(given)) continue;
        const QString file = absolute_path(given);
        const bool listed =
            std::any_of(to_open.cbegin(), to_open.cend(), [&file](const QString& known) { return same_path(known, file); });
        if (!listed) to_open.append(file);
        candidates.append(file);
    }

    for (const QString& file : std::as_const(to_open)) {
        const project::Result loaded = project::load(file);
        if (!loaded.ok()) {
            report_project_error(file, loaded.error);
            continue;
        }
        const QString added = open_projects_.add(file, loaded.folders, loaded.name).file;
        policy_.note_project_policy(added, loaded);
        RecentFiles::projects().push(added);
    }

    QString startup;
    for (const QString& candidate : std::as_const(candidates)) {
        if (const OpenProject* open = open_projects_.find(candidate)) startup = open->file;
    }
    window->session_restorer().set_startup_project(startup);
    show_project_sections();
    if (!startup.isEmpty()) activate_folder_of(startup, QString());
    persist_open_projects();
    sync_all_search_roots();
    window->status().update_title();
}

}  // namespace zun_app
