#include "app/shell/projects/window_projects.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/project_file.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/sessions/roads/close_road.h"
#include "app/sessions/roads/open_ways.h"
#include "app/sessions/session/session_recorder.h"
#include "app/shell/side_panel/side_panel.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_source_control.h"

namespace zun_app {

WindowProjects::WindowProjects(QMainWindow& window, TabHost& host, ProjectTreePanel* folders, UnsavedPolicy& policy,
                               QObject* parent)
    : QObject(parent), window_(window), host_(host), folders_(folders), policy_(policy) {
    all().append(this);
    connect_folders_panel();

    connect(&FileTableService::instance(), &FileTableService::saveFailed, this, [this](const QString& root) {
        if (folders_ == nullptr || !folders_->roots().contains(root)) return;
        host_.show_status(
            tr("The file list of %1 could not be saved; it will be rebuilt next time.").arg(QDir::toNativeSeparators(root)),
            kMessageMs);
    });
    connect(&FileTableService::instance(), &FileTableService::projectFileChanged, this, [this](const QString& path) {
        if (open_projects_.find(path) == nullptr) return;
        sync_all_search_roots();
        const project::Result loaded = project::load(path);
        if (loaded.ok()) policy_.note_project_policy(path, loaded);
    });
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settings/search/useGitignore")) sync_search_roots();
    });
    connect(&SearchRuleFiles::instance(), &SearchRuleFiles::changed, this, [this] { sync_search_roots(); });
}

WindowProjects::~WindowProjects() { all().removeOne(this); }

QList<WindowProjects*>& WindowProjects::all() {
    static QList<WindowProjects*> windows;
    return windows;
}

QString WindowProjects::absolute_path(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

MainWindow* WindowProjects::main_window() const { return qobject_cast<MainWindow*>(&window_); }

FindInFilesDock* WindowProjects::find_in_files() const {
    MainWindow* window = main_window();
    return window != nullptr ? window->side_panel().find_in_files() : nullptr;
}

// Accepted its close, or on its way out.
bool WindowProjects::closing() const {
    MainWindow* window = main_window();
    return window == nullptr || window->close_road().closing();
}

bool WindowProjects::session_owner() const {
    MainWindow* window = main_window();
    return window != nullptr && window->session_recorder().session_owner();
}

QStringList WindowProjects::project_folder_paths(const QString& project_file) const {
    QStringList folders;
    if (const OpenProject* open = open_projects_.find(project_file)) {
        for (const OpenProject::Folder& folder : open->folders) {
            if (!folder.unreachable) folders.append(folder.recorded);
        }
    }
    return folders;
}

// The folders panel's requests; the language-server root check and the
// window's reactions to a new active root are wired by the window.
void WindowProjects::connect_folders_panel() {
    if (folders_ == nullptr) return;
    connect(folders_, &ProjectTreePanel::freeRootsChanged, this, &WindowProjects::persist_workspace_folders);
    // Connected before the window's own reaction, which records the root:
    // a root the user makes active is a choice again.
    connect(folders_, &ProjectTreePanel::activeRootChanged, this, [this] {
        if (roots_changing_ || auto_active_root_.isEmpty()) return;
        auto_active_root_.clear();
        if (MainWindow* window = main_window()) window->session_recorder().set_auto_active_root(QString());
    });
    connect(folders_, &ProjectTreePanel::rootsChanged, this, [] { sync_all_search_roots(); });
    connect(folders_, &ProjectTreePanel::openFolderRequested, this, &WindowProjects::on_action_open_folder);
    connect(folders_, &ProjectTreePanel::openProjectRequested, this, &WindowProjects::on_action_open_project);
    connect(folders_, &ProjectTreePanel::addFolderToProjectRequested, this, &WindowProjects::add_folder_to_project);
    connect(folders_, &ProjectTreePanel::removeFolderFromProjectRequested, this,
            &WindowProjects::remove_folder_from_project);
    connect(folders_, &ProjectTreePanel::excludeFromDefenderRequested, this,
            [this](const QString& path) { offer_defender_exclusion(QStringList{path}); });
    connect(folders_, &ProjectTreePanel::excludeProjectFromDefenderRequested, this,
            [this](const QString& project) { offer_defender_exclusion(project_folder_paths(project)); });
    connect(folders_, &ProjectTreePanel::closeProjectRequested, this,
            [this](const QString& project) { close_project(project); }, Qt::QueuedConnection);
    connect(folders_, &ProjectTreePanel::renameProjectRequested, this,
            [this](const QString& project) { rename_project(project); }, Qt::QueuedConnection);
    connect(folders_, &ProjectTreePanel::searchSettingsRequested, this, &WindowProjects::open_search_settings);
    folders_->set_add_to_project_check(
        [this](const QString& project, const QString& folder) { return project_can_hold(project, folder); });
}

// Without a stored list the current folder is the one root, unless it is the
// file-system root or the home folder: a program started from a desktop
// launcher often runs there, and a first start would scan the whole tree.
void WindowProjects::restore_folders() {
    if (folders_ == nullptr) return;
    QSettings settings;
    const QStringList stored = settings.value(QStringLiteral("workspace/folders")).toStringList();
    const QString active = settings.value(QStringLiteral("workspace/activeRoot")).toString();
    if (settings.contains(QStringLiteral("workspace/folders"))) {
        for (const QString& folder : stored) folders_->add_root(folder);
    } else {
        const QString current = QDir::currentPath();
        const QString canonical = QDir(current).canonicalPath();
        const bool too_wide = QDir(canonical).isRoot() || canonical == QDir(QDir::homePath()).canonicalPath();
        if (!too_wide) folders_->add_root(current);
    }
    if (!active.isEmpty()) folders_->set_active_root(active);
}

void WindowProjects::release_file_tables() {
    FileTableService::instance().release(&window_);
    sync_all_search_roots();
}

// Open Folder starts nowhere in particular; the chosen folder takes the
// open road, which makes it a free folder.
void WindowProjects::on_action_open_folder() {
    MainWindow* window = main_window();
    if (window == nullptr) return;
    const QString folder = WindowPrompts::current().choose_folder(host_.dialog_parent(), tr("Open Folder"), QString());
    if (!folder.isEmpty()) window->open_ways().open_paths(QStringList{folder});
}

QString WindowProjects::current_project() const {
    return folders_ != nullptr ? folders_->current_project() : QString();
}

QString WindowProjects::menu_project() const {
    const QString current = current_project();
    if (!current.isEmpty()) return current;
    if (open_projects_.size() == 1) return open_projects_.items().front().file;
    return {};
}

// The diff tabs are the window's source-control commands' to keep.
void WindowProjects::rebuild_diff_tabs_for_path(const QString& path) {
    if (auto* window = qobject_cast<MainWindow*>(&window_)) window->source_commands().rebuild_diff_tabs_for_path(path);
}

void WindowProjects::update_diff_tabs_blocked() {
    if (auto* window = qobject_cast<MainWindow*>(&window_)) window->source_commands().update_diff_tabs_blocked();
}

}  // namespace zun_app
