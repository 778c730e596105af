// The recent-files and recent-projects menus: one hand-painted row per
// entry, the shared-name flag for names that occur twice, "Clear Recent",
// the digit keys that open an entry, and the maximum that switches Open
// Recent.
#pragma once

#include <QObject>

class QMenu;

namespace zun_app {

class OpenWays;
class RecentFiles;
class WindowProjects;

class RecentMenus : public QObject {
    Q_OBJECT

public:
    RecentMenus(OpenWays& ways, WindowProjects& projects, QObject* parent = nullptr);

    // Adds "Open &Recent" to `file` and "&Recent Projects" to `project`.
    QMenu* build_files_menu(QMenu* file);
    QMenu* build_projects_menu(QMenu* project);
    QMenu* open_recent_menu() const { return open_recent_menu_; }
    QMenu* recent_projects_menu() const { return recent_projects_menu_; }

    void rebuild_recent_menu();
    void rebuild_recent_projects_menu();
    // Fills `menu` from `list`: one row per entry, then "Clear Recent".
    void fill_recent_menu(QMenu* menu, RecentFiles& list, bool projects);
    // "settings/file/recentFilesMax" on both lists; Open Recent is off at 0.
    void apply_recent_files_max();

    // The digit keys 1 to 9 in either menu open that entry.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OpenWays& ways_;
    WindowProjects& projects_;
    QMenu* open_recent_menu_ = nullptr;
    QMenu* recent_projects_menu_ = nullptr;
};

}  // namespace zun_app
