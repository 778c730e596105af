#include "app/shell/menus/recent_menus.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QWidgetAction>

#include "app/projects/project/project_file.h"
#include "app/projects/project/project_paths.h"
#include "app/sessions/roads/open_ways.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/shell/projects/window_projects.h"

namespace zun_app {

namespace {

constexpr char kRecentFilesMaxKey[] = "settings/file/recentFilesMax";

QString entry_name(const QString& path, bool projects) {
    return projects ? project::default_name(path) : QFileInfo(path).fileName();
}

QString project_folder(const QString& path) {
    return project::is_project_file(path) ? project::folder_of(path) : QFileInfo(path).absolutePath();
}

}  // namespace

RecentMenus::RecentMenus(OpenWays& ways, WindowProjects& projects, QObject* parent)
    : QObject(parent), ways_(ways), projects_(projects) {
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kRecentFilesMaxKey)) apply_recent_files_max();
    });
}

QMenu* RecentMenus::build_files_menu(QMenu* file) {
    open_recent_menu_ = file->addMenu(tr("Open &Recent"));
    connect(open_recent_menu_, &QMenu::aboutToShow, this, &RecentMenus::rebuild_recent_menu);
    open_recent_menu_->setEnabled(RecentFiles::instance().max() >= 1);
    open_recent_menu_->installEventFilter(this);
    return open_recent_menu_;
}

QMenu* RecentMenus::build_projects_menu(QMenu* project) {
    recent_projects_menu_ = project->addMenu(tr("&Recent Projects"));
    connect(recent_projects_menu_, &QMenu::aboutToShow, this, &RecentMenus::rebuild_recent_projects_menu);
    recent_projects_menu_->installEventFilter(this);
    return recent_projects_menu_;
}

void RecentMenus::apply_recent_files_max() {
    const int max = SettingsStore::instance().value(QLatin1String(kRecentFilesMaxKey)).toInt();
    RecentFiles::instance().set_max(max);
    RecentFiles::projects().set_max(max);
    if (open_recent_menu_ != nullptr) open_recent_menu_->setEnabled(max >= 1);
}

void RecentMenus::rebuild_recent_menu() { fill_recent_menu(open_recent_menu_, RecentFiles::instance(), false); }

void RecentMenus::rebuild_recent_projects_menu() {
    fill_recent_menu(recent_projects_menu_, RecentFiles::projects(), true);
}

void RecentMenus::fill_recent_menu(QMenu* menu, RecentFiles& list, bool projects) {
    if (menu == nullptr) return;
    menu->clear();
    const QStringList items = list.items();
    if (items.isEmpty()) {
        menu->addAction(projects ? tr("No recent projects") : tr("No recent files"))->setEnabled(false);
        return;
    }
    QHash<QString, int> counts;
    for (const QString& path : items) ++counts[entry_name(path, projects)];
    for (int i = 0; i < items.size(); ++i) {
        const QString path = items.at(i);
        auto* item = new RecentMenuItem(path, i, counts.value(entry_name(path, projects)) >= 2);
        if (projects) item->show_project(project::default_name(path), project_folder(path));
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(item);
        menu->addAction(action);
        const auto open_entry = [this, path, projects] {
            // Every open popup goes; one that refuses to close ends the walk.
            while (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                if (QApplication::activePopupWidget() == popup) break;
            }
            if (projects) {
                projects_.open_recent_project(path);
            } else {
                ways_.open_recent(path);
            }
        };
        // A click reaches the row; Return on the highlighted row reaches its action.
        connect(item, &RecentMenuItem::triggered, this, open_entry);
        connect(action, &QAction::triggered, this, open_entry);
    }
    menu->addSeparator();
    menu->addAction(tr("Clear Recent"), this, [&list] { list.clear(); });
}

bool RecentMenus::eventFilter(QObject* watched, QEvent* event) {
    const bool files = watched == open_recent_menu_;
    const bool projects = watched == recent_projects_menu_;
    if ((!files && !projects) || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key < Qt::Key_1 || key > Qt::Key_9) return QObject::eventFilter(watched, event);
    const QStringList items = files ? RecentFiles::instance().items() : RecentFiles::projects().items();
    const int n = key - Qt::Key_1;
    if (n >= items.size()) return QObject::eventFilter(watched, event);
    const QString path = items.at(n);
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (files) {
        ways_.open_recent(path);
    } else {
        projects_.open_recent_project(path);
    }
    return true;
}

}  // namespace zun_app
