// The three build steps of a window, minimal for now: the side panel is a
// stack of the folders panel and the find-in-files panel; the shell puts it
// beside the editor column; the menu bar has its File menu (with the Project
// submenu and the projects menu).
#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/services/content_index_service.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

namespace {

// `key`, or `fallback` where the platform binds nothing to it.
QList<QKeySequence> keys_or(QKeySequence::StandardKey key, const char* fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) keys.append(QKeySequence(QString::fromLatin1(fallback)));
    return keys;
}

// A menu text that shows `text` as it is ("&" is not a mnemonic).
QString literal_menu_text(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

}  // namespace

void MainWindow::build_side_panel() {
    side_stack_ = new QStackedWidget(this);
    side_stack_->setMinimumWidth(180);
    folders_ = new ProjectTreePanel(side_stack_);
    side_stack_->addWidget(folders_);
    find_in_files_ = new FindInFilesDock(plugin_manager(), side_stack_);
    side_stack_->addWidget(find_in_files_);
    side_stack_->setCurrentIndex(0);
}

void MainWindow::build_shell() {
    auto* editor_column = new QWidget(this);
    auto* column = new QVBoxLayout(editor_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tabs_, 1);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(side_stack_);
    splitter_->addWidget(editor_column);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({side_panel_width_, 800});
    setCentralWidget(splitter_);
}

void MainWindow::build_menus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("menuFile"));

    QAction* action = file->addAction(tr("&New"), this, &MainWindow::on_action_new);
    action->setShortcuts(QKeySequence::New);
    action = file->addAction(tr("&Open File..."), this, &MainWindow::on_action_open_file);
    action->setShortcuts(QKeySequence::Open);
    file->addAction(tr("Open &Folder..."), this, &MainWindow::on_action_open_folder);

    open_recent_menu_ = file->addMenu(tr("Open &Recent"));
    connect(open_recent_menu_, &QMenu::aboutToShow, this, &MainWindow::rebuild_recent_menu);
    open_recent_menu_->setEnabled(RecentFiles::instance().max() >= 1);

    project_menu_ = file->addMenu(tr("&Project"));
    project_menu_->setObjectName(QStringLiteral("menuProject"));
    build_project_menu(project_menu_);

    file->addSeparator();
    action = file->addAction(tr("&Save"), this, &MainWindow::on_action_save);
    action->setShortcuts(QKeySequence::Save);
    action = file->addAction(tr("Save &As..."), this, &MainWindow::on_action_save_as);
    action->setShortcuts(keys_or(QKeySequence::SaveAs, "Ctrl+Shift+S"));

    file->addSeparator();
    export_pdf_action_ = file->addAction(tr("Export to PDF…"), this, &MainWindow::on_action_export_pdf);
    export_pdf_action_->setEnabled(false);

    file->addSeparator();
    action = file->addAction(tr("&New Window"), this, &MainWindow::on_action_new_window);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));

    file->addSeparator();
    action = file->addAction(tr("E&xit"));
    action->setShortcuts(keys_or(QKeySequence::Quit, "Ctrl+Q"));
    connect(action, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit);

    open_recent_menu_->installEventFilter(this);
    recent_projects_menu_->installEventFilter(this);
    build_edit_menu();
    build_view_menu();
    build_help_menu();
}

void MainWindow::build_project_menu(QMenu* menu) {
    QAction* new_project = menu->addAction(tr("&New Project…"), this, &MainWindow::on_action_new_project);
    QAction* open_project = menu->addAction(tr("&Open Project…"), this, &MainWindow::on_action_open_project);
    recent_projects_menu_ = menu->addMenu(tr("&Recent Projects"));
    connect(recent_projects_menu_, &QMenu::aboutToShow, this, &MainWindow::rebuild_recent_projects_menu);
    menu->addSeparator();
    QAction* close = menu->addAction(tr("&Close Project"), this, [this] { close_project(target_project()); });
    QAction* close_others = menu->addAction(tr("Close O&ther Projects"), this, [this] {
        const QString target = target_project();
        if (!target.isEmpty()) close_projects_except(target);
    });
    QAction* close_all =
        menu->addAction(tr("Close &All Projects"), this, [this] { close_projects_except(QString()); });
    QAction* rename = menu->addAction(tr("Rena&me Project…"), this, [this] { rename_project(target_project()); });
    menu->addSeparator();
    QAction* rebuild = menu->addAction(tr("Re&build Content Index"), this,
                                       [this] { ContentIndexService::instance().rebuild_project(target_project()); });

    connect(menu, &QMenu::aboutToShow, this, [=, this] {
        const bool has_target = !target_project().isEmpty();
        recent_projects_menu_->setEnabled(!RecentFiles::projects().items().isEmpty());
        close->setEnabled(has_target);
        close_others->setEnabled(has_target && open_projects_.size() >= 2);
        close_all->setEnabled(open_projects_.size() >= 1);
        rename->setEnabled(has_target);
        rebuild->setEnabled(has_target);
    });

    projects_group_menu_ = new QMenu(this);
    projects_group_menu_->setObjectName(QStringLiteral("menuProjectsGroup"));
    projects_group_menu_->addAction(new_project);
    projects_group_menu_->addAction(open_project);
    projects_group_menu_->addMenu(recent_projects_menu_);
    connect(projects_group_menu_, &QMenu::aboutToShow, this,
            [this] { recent_projects_menu_->setEnabled(!RecentFiles::projects().items().isEmpty()); });
    if (folders_ != nullptr) folders_->set_project_menu(projects_group_menu_);
}

// The rows are plain items for now, one per path, newest first, then
// "Clear Recent"; an empty list shows one disabled line.
void MainWindow::fill_recent_menu(QMenu* menu, RecentFiles& list, const QString& empty_text,
                                  void (MainWindow::*open)(const QString&)) {
    if (menu == nullptr) return;
    menu->clear();
    const QStringList items = list.items();
    if (items.isEmpty()) {
        menu->addAction(empty_text)->setEnabled(false);
        return;
    }
    for (const QString& path : items) {
        menu->addAction(literal_menu_text(path), this, [this, open, path] { (this->*open)(path); });
    }
    menu->addSeparator();
    menu->addAction(tr("Clear Recent"), this, [&list] { list.clear(); });
}

void MainWindow::rebuild_recent_menu() {
    fill_recent_menu(open_recent_menu_, RecentFiles::instance(), tr("No recent files"), &MainWindow::open_recent);
}

void MainWindow::rebuild_recent_projects_menu() {
    fill_recent_menu(recent_projects_menu_, RecentFiles::projects(), tr("No recent projects"), &MainWindow::open_project);
}

}  // namespace zun_app
