// The folders and projects of a window: the folders panel's roots and what
// they persist, the window's open projects, the Project menu's targets and
// the folders panel's project requests.
//
// Stand-in for the projects subsystem: folders open as free roots of the
// folders panel, but projects cannot be opened, created, closed or renamed
// yet, and no window hands search roots to the file-table service. The
// folders panel's project requests find no open project and do nothing;
// the virus-scanner exclusion says it is not available on this system. The
// projects work replaces these members in place. The diff tabs are rebuilt
// and blocked by the window's source-control commands.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/projects/project/open_projects.h"
#include "app/sessions/host/workspace_host.h"

class QMainWindow;

namespace zun_app {

class ProjectTreePanel;
class TabHost;
class UnsavedPolicy;

class WindowProjects : public QObject, public WorkspaceHost {
    Q_OBJECT

public:
    // Project files can be created and opened. Stand-in: false until the
    // project-file roads exist, so New Project… and Open Project… stay off.
    static constexpr bool kProjectFilesBuilt = false;

    static constexpr int kMessageMs = 8000;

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
    void sync_search_roots();
    static void sync_all_search_roots();
    // Gives up the window's file tables and search roots (at its close).
    void release_file_tables();

    void on_action_open_folder();
    void on_action_new_project();
    void on_action_open_project();
    void open_project(const QString& project_file) override;
    void open_recent_project(const QString& path);
    void close_project(const QString& project_file);
    void close_projects_except(const QString& project_file);
    void rename_project(const QString& project_file);
    // The project the Project menu's items act on (empty when none).
    QString target_project() const;

    void add_root(const QString& folder) override;
    void add_folder_to_project(const QString& project_file, const QString& folder);
    void remove_folder_from_project(const QString& project_file, const QString& folder);
    void offer_defender_exclusion(const QStringList& folders);
    void exclude_added_from_defender(const QStringList& folders) override;
    void open_search_settings(const QString& project_file);
    bool project_can_hold(const QString& project_file, const QString& folder);
    void persist_workspace_folders();
    void persist_active_root();

    void rebuild_diff_tabs_for_path(const QString& path);
    void update_diff_tabs_blocked();

signals:
    // A folder chosen in the Open Folder dialog, for the ways into the open road.
    void openPathRequested(const QString& path);

private:
    static QList<WindowProjects*>& all();
    void connect_folders_panel();

    QMainWindow& window_;
    TabHost& host_;
    ProjectTreePanel* folders_;
    UnsavedPolicy& policy_;
    OpenProjects open_projects_;
};

}  // namespace zun_app
