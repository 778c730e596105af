// The recent-files and recent-projects menus: one hand-painted row per
// entry, the shared-name flag for names that occur twice, "Clear Recent";
// and opening an entry of the recent-files menu.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QWidgetAction>

#include "app/projects/project/project_file.h"
#include "app/projects/project/project_paths.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_prompts.h"

namespace zun_app {

namespace {

QString entry_name(const QString& path, bool projects) {
    return projects ? project::default_name(path) : QFileInfo(path).fileName();
}

QString project_folder(const QString& path) {
    return project::is_project_file(path) ? project::folder_of(path) : QFileInfo(path).absolutePath();
}

}  // namespace

void MainWindow::rebuild_recent_menu() { fill_recent_menu(open_recent_menu_, RecentFiles::instance(), false); }

void MainWindow::rebuild_recent_projects_menu() {
    fill_recent_menu(recent_projects_menu_, RecentFiles::projects(), true);
}

void MainWindow::fill_recent_menu(QMenu* menu, RecentFiles& list, bool projects) {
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
                open_recent_project(path);
            } else {
                open_recent(path);
            }
        };
        // A click reaches the row; Return on the highlighted row reaches its action.
        connect(item, &RecentMenuItem::triggered, this, open_entry);
        connect(action, &QAction::triggered, this, open_entry);
    }
    menu->addSeparator();
    menu->addAction(tr("Clear Recent"), this, [&list] { list.clear(); });
}

void MainWindow::open_recent(const QString& path) {
    if (QFileInfo::exists(path)) {
        open_file_in_tab(path, false, std::nullopt);
        return;
    }
    if (WindowPrompts::current().ask_remove_recent(this, QFileInfo(path).fileName(), QDir::toNativeSeparators(path))) {
        RecentFiles::instance().remove(path);
    }
}

}  // namespace zun_app
