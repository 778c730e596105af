// The three build steps of a window and the rules of its frame: the activity
// bar on the left edge switches, collapses and restores the side panel (a
// stack of the folders, find-in-files, plug-ins and source-control pages)
// and opens the settings page, which replaces the splitter while it is open.
// The source-control page is an empty widget until its panel exists. The
// menu bar has its File menu (with the Project submenu and the projects
// menu).
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/services/content_index_service.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/projects/vcs/source_control_worker.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_view.h"
#include "app/settings_themes/widgets/activity_bar.h"
#include "app/shell/plugins/plugins_panel.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/menu_text.h"

namespace zun_app {

namespace {

// `key`, or `fallback` where the platform binds nothing to it.
QList<QKeySequence> keys_or(QKeySequence::StandardKey key, const char* fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) keys.append(QKeySequence(QString::fromLatin1(fallback)));
    return keys;
}

}  // namespace

void MainWindow::build_side_panel() {
    side_stack_ = new QStackedWidget(this);
    side_stack_->setMinimumWidth(180);
    folders_ = new ProjectTreePanel(side_stack_);
    connect(folders_, &ProjectTreePanel::openFileRequested, this,
            [this](const QString& path) { open_file_in_tab(path); });
    connect(folders_, &ProjectTreePanel::freeRootsChanged, this, &MainWindow::persist_workspace_folders);
    connect(folders_, &ProjectTreePanel::rootsChanged, this, [] { sync_all_search_roots(); });
    // The language-server root check follows the active root through the
    // constructor's own connection.
    connect(folders_, &ProjectTreePanel::activeRootChanged, this, [this] {
        persist_active_root();
        sync_search_roots();
        update_title();
        refresh_source_control();
    });
    connect(folders_, &ProjectTreePanel::openFolderRequested, this, &MainWindow::on_action_open_folder);
    connect(folders_, &ProjectTreePanel::openProjectRequested, this, &MainWindow::on_action_open_project);
    connect(folders_, &ProjectTreePanel::addFolderToProjectRequested, this, &MainWindow::add_folder_to_project);
    connect(folders_, &ProjectTreePanel::removeFolderFromProjectRequested, this,
            &MainWindow::remove_folder_from_project);
    connect(folders_, &ProjectTreePanel::excludeFromDefenderRequested, this,
            [this](const QString& path) { offer_defender_exclusion(QStringList{path}); });
    connect(folders_, &ProjectTreePanel::excludeProjectFromDefenderRequested, this, [this](const QString& project) {
        QStringList folders;
        if (const OpenProject* open = open_projects_.find(project)) {
            for (const OpenProject::Folder& folder : open->folders) {
                if (!folder.unreachable) folders.append(folder.recorded);
            }
        }
        offer_defender_exclusion(folders);
    });
    connect(folders_, &ProjectTreePanel::closeProjectRequested, this,
            [this](const QString& project) { close_project(project); }, Qt::QueuedConnection);
    connect(folders_, &ProjectTreePanel::renameProjectRequested, this,
            [this](const QString& project) { rename_project(project); }, Qt::QueuedConnection);
    connect(folders_, &ProjectTreePanel::searchSettingsRequested, this, &MainWindow::open_search_settings);
    folders_->set_add_to_project_check(
        [this](const QString& project, const QString& folder) { return project_can_hold(project, folder); });
    side_stack_->addWidget(folders_);

    find_in_files_ = new FindInFilesDock(plugin_manager(), side_stack_);
    connect(find_in_files_, &FindInFilesDock::openFileRequested, this, &MainWindow::open_search_hit);
    connect(find_in_files_, &FindInFilesDock::configureRulesRequested, this, &MainWindow::open_search_settings);
    side_stack_->addWidget(find_in_files_);

    plugins_panel_ = new PluginsPanel(side_stack_);
    plugins_panel_->setObjectName(QStringLiteral("pluginsPanel"));
    connect(plugins_panel_, &PluginsPanel::pluginToggled, this, &MainWindow::on_plugin_toggled);
    side_stack_->addWidget(plugins_panel_);

    source_control_panel_ = new SourceControlPanel(side_stack_);
    connect(source_control_panel_, &SourceControlPanel::openDiff, this, &MainWindow::open_diff_tab);
    connect(source_control_panel_, &SourceControlPanel::stageFile, this, &MainWindow::stage_file);
    connect(source_control_panel_, &SourceControlPanel::unstageFile, this, &MainWindow::unstage_file);
    connect(source_control_panel_, &SourceControlPanel::stageAll, this, &MainWindow::stage_all);
    connect(source_control_panel_, &SourceControlPanel::unstageAll, this, &MainWindow::unstage_all);
    connect(source_control_panel_, &SourceControlPanel::commitRequested, this, &MainWindow::commit_changes);
    connect(source_control_panel_, &SourceControlPanel::discardFile, this, &MainWindow::discard_file);
    connect(source_control_panel_, &SourceControlPanel::ignoreFile, this, &MainWindow::add_to_gitignore);
    connect(source_control_panel_, &SourceControlPanel::discardAll, this, &MainWindow::discard_all);
    side_stack_->addWidget(source_control_panel_);
    side_stack_->setCurrentIndex(0);

    qRegisterMetaType<QVector<zun_app::ChangeItem>>("QVector<zun_app::ChangeItem>");
    source_control_thread_ = new QThread(this);
    source_control_worker_ = new SourceControlWorker;
    source_control_worker_->moveToThread(source_control_thread_);
    connect(source_control_thread_, &QThread::finished, source_control_worker_, &QObject::deleteLater);
    connect(this, &MainWindow::requestSourceControlRefresh, source_control_worker_, &SourceControlWorker::refresh);
    connect(source_control_worker_, &SourceControlWorker::refreshed, this, &MainWindow::on_source_control_refreshed);
    source_control_thread_->start(QThread::InheritPriority);
}

bool MainWindow::stop_source_control_thread(int bound_ms) {
    if (source_control_thread_ == nullptr || !source_control_thread_->isRunning()) return true;
    source_control_thread_->quit();
    if (source_control_thread_->wait(QDeadlineTimer(bound_ms))) return true;
    // A provider call that hangs must not hang the window's close: the
    // thread is left to end on its own.
    qWarning("source control: the worker thread did not stop within %d ms", bound_ms);
    return false;
}

void MainWindow::open_search_hit(const QString& path, int line, int column) {
    open_file_in_tab(path);
    if (line < 0) return;
    EditorWidget* editor = current_editor();
    if (editor == nullptr) return;
    const QPointer<EditorWidget> target(editor);
    QTimer::singleShot(0, editor, [target, line, column] {
        if (target) target->reveal_position(static_cast<uint32_t>(line), column, 3);
    });
}

void MainWindow::build_shell() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    activity_bar_ = new ActivityBar(central);
    sync_vcs_nav();
    activity_bar_->setItemEnabled(QStringLiteral("book"), false);
    connect(activity_bar_, &ActivityBar::activated, this, &MainWindow::on_activity);

    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->addWidget(side_stack_);

    auto* editor_column = new QWidget(splitter_);
    auto* column = new QVBoxLayout(editor_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    quarantine_banner_ = new QuarantineBanner(editor_column);
    column->addWidget(quarantine_banner_);
    connect(quarantine_banner_, &QuarantineBanner::restoreRequested, this, &MainWindow::on_restore_anyway);
    column->addWidget(tabs_, 1);
    splitter_->addWidget(editor_column);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setCollapsible(0, true);
    splitter_->setCollapsible(1, false);

    main_stack_ = new QStackedWidget(central);
    main_stack_->addWidget(splitter_);
    auto* settings = new SettingsView(main_stack_);
    settings_page_ = settings;
    main_stack_->addWidget(settings_page_);
    connect(settings, &SettingsView::closeRequested, this, &MainWindow::close_settings);
    connect(settings, &SettingsView::restartRequested, this, &MainWindow::restart_application);
    connect(settings, &SettingsView::updateRequested, this, &MainWindow::on_update_requested);
    connect(settings, &SettingsView::openFileRequested, this,
            [this](const QString& path) { open_paths(QStringList{path}); });

    connect(&updates::UpdateService::instance(), &updates::UpdateService::stateChanged, this,
            &MainWindow::on_update_state);

    main_stack_->setCurrentIndex(0);
    row->addWidget(activity_bar_, 0);
    row->addWidget(main_stack_, 1);
    setCentralWidget(central);

    active_panel_ = QStringLiteral("files");
    side_stack_->setCurrentIndex(0);
    activity_bar_->setActive(active_panel_);
    splitter_->setSizes({side_panel_width_, 800});

    apply_panel_fonts();
    connect(&FontManager::instance(), &FontManager::fontsChanged, this, [this] {
        apply_panel_fonts();
        apply_ui_fonts();
    });
}

bool MainWindow::settings_open() const {
    return main_stack_ != nullptr && settings_page_ != nullptr && main_stack_->currentWidget() == settings_page_;
}

void MainWindow::on_activity(const QString& id) {
    if (id == QLatin1String(ActivityBar::kGearId)) {
        if (!settings_open()) {
            open_settings();
        } else {
            close_settings();
        }
        return;
    }
    if (!settings_open() && id == active_panel_) {
        collapse_panel();
        return;
    }
    show_panel(id);
}

void MainWindow::show_panel(const QString& id) {
    if (main_stack_ != nullptr) main_stack_->setCurrentIndex(0);
    if (id == QLatin1String("git")) {
        side_stack_->setCurrentIndex(3);
        refresh_source_control();
    } else if (id == QLatin1String("search")) {
        side_stack_->setCurrentIndex(1);
        sync_search_roots();
        find_in_files_->focus_input();
    } else if (id == QLatin1String("plugin")) {
        side_stack_->setCurrentIndex(2);
    } else if (id == QLatin1String("files")) {
        side_stack_->setCurrentIndex(0);
    } else {
        return;
    }
    if (active_panel_.isEmpty()) {
        side_stack_->show();
        splitter_->setSizes({side_panel_width_, std::max(1, tabs_->width())});
    }
    active_panel_ = id;
    if (activity_bar_ != nullptr) activity_bar_->setActive(id);
}

void MainWindow::collapse_panel() {
    const QList<int> sizes = splitter_->sizes();
    if (!sizes.isEmpty() && sizes.front() > 0) side_panel_width_ = sizes.front();
    side_stack_->hide();
    active_panel_.clear();
    if (activity_bar_ != nullptr) activity_bar_->setActive(QString());
}

void MainWindow::on_toggle_side_bar() {
    if (!active_panel_.isEmpty()) {
        collapse_panel();
    } else {
        show_panel(QStringLiteral("files"));
    }
}

void MainWindow::open_settings() {
    if (main_stack_ == nullptr || settings_page_ == nullptr) return;
    main_stack_->setCurrentWidget(settings_page_);
    if (activity_bar_ != nullptr) activity_bar_->setActive(QLatin1String(ActivityBar::kGearId));
}

void MainWindow::close_settings() {
    if (main_stack_ != nullptr) main_stack_->setCurrentIndex(0);
    if (activity_bar_ != nullptr) activity_bar_->setActive(active_panel_);
}

void MainWindow::on_update_requested() {
    updates::UpdateService& service = updates::UpdateService::instance();
    switch (service.state()) {
    case updates::State::Available:
        install_when_ready_ = true;
        service.download();
        break;
    case updates::State::ReadyToInstall:
        run_install_sequence();
        break;
    default:
        break;
    }
}

void MainWindow::on_update_state(updates::State state) {
    if (!install_when_ready_) return;
    if (state == updates::State::Idle || state == updates::State::Failed) {
        install_when_ready_ = false;
    } else if (state == updates::State::ReadyToInstall) {
        install_when_ready_ = false;
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
            QApplication::alert(this, 0);
            run_install_sequence();
        });
    }
}

void MainWindow::run_install_sequence() { install_update(); }

void MainWindow::apply_panel_fonts() {
    const QFont font = FontManager::instance().panelFont();
    if (folders_ != nullptr) {
        folders_->setFont(font);
        folders_->apply_content_font(font);
    }
    if (find_in_files_ != nullptr) find_in_files_->setFont(font);
    if (side_stack_ != nullptr && side_stack_->count() > 2) side_stack_->widget(2)->setFont(font);
    if (source_control_panel_ != nullptr) {
        source_control_panel_->setFont(font);
        source_control_panel_->apply_content_font(font);
    }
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

}  // namespace zun_app
