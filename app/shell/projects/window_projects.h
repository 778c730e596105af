// The folders and projects of a window: the folders panel's roots and what
// they persist, the window's open projects, opening and creating projects,
// the projects remembered across a restart, the search roots the window
// hands the file-table service and its find-in-files panel, the virus
// scanner's folder exclusions, the Project menu's targets and the folders
// panel's project requests.
//
// The members live in several files: window_projects.cpp (construction,
// the panel's requests, the menu's project), window_projects_open.cpp
// (opening and creating), window_projects_close.cpp (closing),
// window_project_folders.cpp (a project's folders and name, and the other
// windows that hold it), window_projects_startup.cpp (the workspace keys
// and the start-up projects), window_search_roots.cpp and
// window_defender.cpp.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "app/projects/project/open_projects.h"
#include "app/projects/project/project_file.h"
#include "app/sessions/host/workspace_host.h"

class QMainWindow;

namespace zun_app {

class DocumentTab;
class FindInFilesDock;
class MainWindow;
class ProjectTreePanel;
class TabHost;
class UnsavedPolicy;

class WindowProjects : public QObject, public WorkspaceHost {
    Q_OBJECT

public:
    static constexpr int kMessageMs = 8000;
    static constexpr int kExcludedMs = 6000;
    static constexpr int kExcludeFailedMs = 10000;

    // `policy` learns each open project's overrides.
    WindowProjects(QMainWindow& window, TabHost& host, ProjectTreePanel* folders, UnsavedPolicy& policy,
                   QObject* parent = nullptr);
    ~WindowProjects() override;

    // The projects of this window (tests set owner_of through it).
    const OpenProjects& open_projects() const { return open_projects_; }
    OpenProjects& open_projects() { return open_projects_; }

    // The stored workspace folders and active root; without a stored list
    // the current folder, unless that is "/" or the home folder.
    void restore_folders();

    // Search roots (window_search_roots.cpp) ---
    // Hands the find-in-files panel the folder context and, once the
    // "documents" file set knows its patterns, registers the window's roots
    // with their rules at the file-table service.
    void sync_search_roots();
    static void sync_all_search_roots();
    // The filter menu's sets, each root's project sets and the resolver.
    void push_filter_sets(const QHash<QString, QStringList>& projects_of_root);
    // Gives up the window's file tables and search roots (at its close).
    void release_file_tables();

    // Opening and creating (window_projects_open.cpp) ---
    void on_action_open_folder();
    void on_action_new_project();
    void on_action_open_project();
    // Opens a project in this window, or brings forward the one open already.
    bool open_project(const QString& project_file) override;
    // Writes a new project file for the folder holding ".zun" and opens it.
    bool create_project(const QString& project_file);
    bool new_project_in(const QString& folder);
    bool open_project_in(const QString& folder);
    void open_recent_project(const QString& path);
    void report_project_error(const QString& project_file, project::Error error);
    static QString open_refused_message();
    static QString close_refused_message();
    // Clears the status bar when it shows exactly `text`.
    void retract_status_line(const QString& text);
    // Hands the open projects to the folders panel, all but `except`.
    void show_project_sections(const QString& except = {});
    // Makes the project's root that is `folder` (or its first) active.
    QString activate_folder_of(const QString& project_file, const QString& folder) override;
    bool project_change_running() const { return project_change_running_; }

    // Closing (window_projects_close.cpp) ---
    // Closes the project and its tabs once every unsaved edit of them is
    // saved, discarded by the user or held in a recovery record. True when
    // it closed or was not open; false when refused or cancelled.
    bool close_project(const QString& project_file);
    // Closes every open project but `project_file` (all for an empty one),
    // stopping at the first close that does not happen.
    void close_projects_except(const QString& project_file);
    // The active root the window chose itself because a close took the
    // active one away; empty once the active root changes otherwise.
    const QString& auto_active_root() const { return auto_active_root_; }

    // The panel's current project (empty without one or without a panel),
    // and the project the Project menu's items act on: the current one,
    // else the only open project, else none.
    QString current_project() const;
    QString menu_project() const;

    // Folders and names (window_project_folders.cpp) ---
    void add_root(const QString& folder) override;
    void add_folder_to_project(const QString& project_file, const QString& folder);
    void remove_folder_from_project(const QString& project_file, const QString& folder);
    // Whether `folder` may join the project; says why not in the status bar.
    bool project_can_hold(const QString& project_file, const QString& folder);
    // Asks for a new name and stores it.
    void rename_project(const QString& project_file);
    bool set_project_name(const QString& project_file, const QString& name);
    // Opens the project's search rules file in a tab, writing its template
    // first when there is none.
    void open_search_settings(const QString& project_file);
    // Every other window reloads the project from its file.
    void tell_other_windows(const QString& project_file);
    // Takes the folders and name of a project another window changed.
    void reload_project_folders(const QString& project_file);
    // The recorded paths of the project's reachable folders, in order.
    QStringList project_folder_paths(const QString& project_file) const;
    static QString unsaved_change_message();
    static QString network_folder_message();
    static QString backslash_folder_message();

    // Virus-scanner exclusions (window_defender.cpp) ---
    void exclude_added_from_defender(const QStringList& folders) override;
    void offer_defender_exclusion(const QStringList& folders);
    void run_defender_exclusion(const QStringList& folders);

    // Workspace keys and start-up (window_projects_startup.cpp) ---
    void persist_workspace_folders();
    void persist_active_root();
    void persist_open_projects();
    // The remembered projects and the project files of the command line,
    // opened before the session restore.
    void open_startup_projects(const QStringList& project_files);

    void rebuild_diff_tabs_for_path(const QString& path);
    void update_diff_tabs_blocked();

private:
    static QList<WindowProjects*>& all();
    void connect_folders_panel();
    // `path` made absolute and clean (links not resolved).
    static QString absolute_path(const QString& path);
    MainWindow* main_window() const;
    FindInFilesDock* find_in_files() const;
    bool closing() const;
    bool session_owner() const;
    // A project command is refused while another runs, a modal dialog is
    // up or a popup menu is open; a refusal shows `text`.
    bool refused(const QString& text);
    // The roots of the folders panel that are usable folders of `project`.
    QStringList panel_roots_of(const OpenProject& project) const;
    // The folder → project files map over every window that is not closing.
    static QHash<QString, QStringList> projects_of_roots();
    // What every open, create and close does once the registry changed.
    void after_project_change();
    // The project's tabs, in strip order: document tabs with a file (not a
    // recovery key) whose owner is exactly `key`.
    QList<DocumentTab*> tabs_of(const QString& key) const;
    // Until no tab of the project holds an edit that is neither recorded
    // nor answered for; false when the user cancels or a save fails.
    bool settle_unsaved_tabs(const QString& key);
    // Takes the tabs out of the strip and destroys them, the current one
    // last; a dirty tab's recovery record stays.
    void close_tabs(const QList<DocumentTab*>& tabs);
    // A folder edit's outcome: false (after the error box) unless the file
    // was written or the edit is held in memory (said in the status bar).
    bool take_folder_outcome(const QString& key, project::Error error);
    // reload_project_folders without the re-sync of every window's roots.
    bool reload_without_sync(const QString& project_file);

    QMainWindow& window_;
    TabHost& host_;
    ProjectTreePanel* folders_;
    UnsavedPolicy& policy_;
    OpenProjects open_projects_;
    bool project_change_running_ = false;
    bool roots_changing_ = false;
    QString auto_active_root_;
    QSet<int> defender_requests_;
    bool defender_connected_ = false;
};

}  // namespace zun_app
