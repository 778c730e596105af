#include "app/shell/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/plugin_host/process_plugins.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/open_projects.h"
#include "app/projects/services/content_index_service.h"
#include "app/projects/status/scan_status_segment.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/search_panel/extract/rich_text_extractor.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/sessions/roads/close_road.h"
#include "app/sessions/roads/open_road.h"
#include "app/sessions/roads/open_ways.h"
#include "app/sessions/roads/quarantine_notices.h"
#include "app/sessions/roads/save_road.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_restorer.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/shell/lsp/lsp_binding.h"
#include "app/shell/lsp/lsp_paths.h"
#include "app/shell/menus/window_menus.h"
#include "app/shell/menus/recent_menus.h"
#include "app/shell/palette/command_palette.h"
#include "app/shell/plugins/plugins_binding.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/restart/app_restart.h"
#include "app/shell/side_panel/side_panel.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/window_source_control.h"
#include "app/shell/window/window_status.h"
#include "app/shell/window/window_tabs.h"
#include "app/shell/window/window_updates.h"
#include "app/updates/service/update_service.h"
#include "editor/document/document.h"

namespace zun_app {

MainWindow::MainWindow(QWidget* parent) : MainWindow(parent, Folders::Restore) {}

MainWindow::MainWindow(QWidget* parent, Folders folders) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zun"));
    resize(kInitialWidth, kInitialHeight);
    setAcceptDrops(true);

    build_parts();
    connect_parts();

    ContentIndexService::instance().set_extractor(make_rich_text_extractor(plugin_manager()));
    menus_->recent().apply_recent_files_max();
    if (folders == Folders::Restore) projects_->restore_folders();
    projects_->sync_search_roots();
    status_->report_rule_errors_so_far();
    statusBar()->showMessage(tr("Ready"));

    for (QWidget* widget : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(statusBar()),
                            static_cast<QWidget*>(status_->editor_status_bar()), static_cast<QWidget*>(tabs_->tabBar())}) {
        widget->setCursor(Qt::ArrowCursor);
    }

    status_->update_title();
    status_->update_status_segments();
    status_->apply_ui_fonts();
    source_control_->sync_vcs_nav();
    updates_->start_service();
}

// The parts in the order they need each other: the strip and its host
// first, the side pages (the folders panel among them) before everything that
// follows the folders, the recovery keeper and the policy before the roads,
// the roads before the session's recorder and restorer, the menus last.
void MainWindow::build_parts() {
    previews_ = std::make_unique<WebPreviewHost>();
    tabs_ = new EditorTabWidget(this);
    tab_host_ = std::make_unique<WindowTabs>(*this, tabs_);
    side_panel_ = std::make_unique<SidePanel>(*this);
    ProjectTreePanel* folders = side_panel_->folders_panel();

    recovery_ = new RecoveryKeeper(
        [this](const DocumentTab* tab) -> QString {
            if (tab == nullptr || tab->path_empty()) return {};
            const QString path = text_path(tab->current_path());
            if (path.isEmpty() || path.startsWith(QLatin1String("recovery:"))) return {};
            return projects_->open_projects().owner_of(path);
        },
        [this](const QString& owner) { return policy_->keep_unsaved(owner); }, this);
    // A second running copy must not take this one's live records for
    // orphans; the lock says which process keeps the records.
    recovery_store::hold_records_lock();
    policy_ = std::make_unique<UnsavedPolicy>(*tab_host_, *recovery_);
    projects_ = std::make_unique<WindowProjects>(*this, *tab_host_, folders, *policy_);

    // The editor column: the quarantine banner above the tab strip.
    auto* editor_column = new QWidget;
    auto* column = new QVBoxLayout(editor_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* banner = new QuarantineBanner(editor_column);
    column->addWidget(banner);
    column->addWidget(tabs_, 1);
    setCentralWidget(side_panel_->build_shell(editor_column));

    notices_ = std::make_unique<QuarantineNotices>(*tab_host_, banner);
    open_road_ = std::make_unique<OpenRoad>(*tab_host_, *notices_, previews_.get());
    save_road_ = std::make_unique<SaveRoad>(*tab_host_);
    close_road_ = std::make_unique<CloseRoad>(*tab_host_, *recovery_, *save_road_);
    open_ways_ = std::make_unique<OpenWays>(*tab_host_, *open_road_, *projects_, projects_->open_projects(), *recovery_,
                                            *policy_, previews_.get());
    recorder_ = std::make_unique<SessionRecorder>(*tab_host_, *recovery_, *policy_, projects_->open_projects(), folders);
    restorer_ = std::make_unique<SessionRestorer>(SessionRestorer::Parts{
        *tab_host_, *open_road_, *notices_, *recorder_, *recovery_, projects_->open_projects(), folders, previews_.get(),
        *projects_});

    lsp_ = std::make_unique<LspBinding>(*tab_host_, folders);
    source_control_ = std::make_unique<SourceControlBinding>(
        plugin_manager(), side_panel_->source_control_panel(),
        SourceControlBinding::Window{
            [this] { return lsp_->context_root(); },
            [](const QString& folder) {
                return QString::fromStdString(find_repo_workdir_root(folder.toStdString()).string());
            },
            [this] { return side_panel_->active_panel_id(); }});
    source_commands_ = std::make_unique<WindowSourceControl>(plugin_manager(), *tab_host_, *source_control_);
    plugins_ = std::make_unique<PluginsBinding>(*tab_host_, side_panel_->plugins_panel(), *source_control_, *lsp_,
                                                previews_.get());

    palette_ = new CommandPalette(centralWidget());
    palette_->hide();
    status_ = std::make_unique<WindowStatus>(*this, *tab_host_, tabs_, *projects_);
    updates_ = std::make_unique<WindowUpdates>(*this, *close_road_);
    menus_ = std::make_unique<WindowMenus>(WindowMenus::Parts{*this, *tab_host_, *open_road_, *open_ways_, *save_road_,
                                                              *projects_, *side_panel_, *lsp_, palette_, previews_.get(),
                                                              [] { on_action_new_window(); },
                                                              [this] { updates_->on_action_check_updates(); }});
    menus_->build_menus();
}

// What one part asks of another, wired here so that no part knows the window.
// The lambdas run on `links_`, which goes before every part.
void MainWindow::connect_parts() {
    tab_host_->connect_strip();

    ProjectTreePanel* folders = side_panel_->folders_panel();
    connect(folders, &ProjectTreePanel::openFileRequested, &links_,
            [this](const QString& path) { open_road_->open_file_in_tab(path); });
    connect(folders, &ProjectTreePanel::activeRootChanged, &links_, [this] {
        projects_->persist_active_root();
        projects_->sync_search_roots();
        status_->update_title();
        source_control_->refresh_source_control();
    });

    FindInFilesDock* find_in_files = side_panel_->find_in_files();
    connect(find_in_files, &FindInFilesDock::openFileRequested, &links_,
            [this](const QString& path, int line, int column, int byte_column) {
                open_road_->open_file_in_tab(path);
                if (line < 0) return;
                EditorWidget* editor = tab_host_->current_editor();
                if (editor == nullptr) return;
                const QPointer<EditorWidget> target(editor);
                QTimer::singleShot(0, editor, [target, line, column, byte_column] {
                    if (!target) return;
                    target->reveal_position(static_cast<uint32_t>(line), byte_column < 0 ? column : 0, 3);
                    const editor::Document* document = target->document();
                    if (byte_column < 0 || document == nullptr) return;
                    // The line start plus the bytes, kept before the line's break.
                    const editor::PieceTable& table = document->table;
                    const uint32_t shown = std::min<uint32_t>(static_cast<uint32_t>(line),
                                                              std::max<uint32_t>(table.line_count(), 1) - 1);
                    const uint64_t start = table.offset_of_line(shown);
                    uint64_t end = std::max(start, table.next_line_start(shown));
                    while (end > start && (table.at(end - 1) == '\n' || table.at(end - 1) == '\r')) --end;
                    target->reveal_offset(std::min(start + static_cast<uint64_t>(byte_column), end));
                });
            });
    connect(find_in_files, &FindInFilesDock::configureRulesRequested, projects_.get(), &WindowProjects::open_search_settings);
    connect(find_in_files, &FindInFilesDock::foldersRequested, &links_,
            [this] { status_->scan_status()->show_folders(statusBar()); });

    connect(side_panel_.get(), &SidePanel::panelShowing, &links_, [this](const QString& id) {
        if (id == QLatin1String("git")) {
            source_control_->refresh_source_control();
        } else if (id == QLatin1String("search")) {
            projects_->sync_search_roots();
        }
    });
    connect(source_control_.get(), &SourceControlBinding::navAvailable, &links_, [this](bool available) {
        side_panel_->set_source_control_available(available);
        menus_->set_source_control_available(available);
    });

    SettingsView* settings = side_panel_->settings_view();
    connect(settings, &SettingsView::restartRequested, this, &MainWindow::restart_application);
    connect(settings, &SettingsView::updateRequested, updates_.get(), &WindowUpdates::on_update_requested);
    connect(settings, &SettingsView::openFileRequested, &links_,
            [this](const QString& path) { open_ways_->open_paths(QStringList{path}); });

    connect(notices_->quarantine_banner(), &QuarantineBanner::restoreRequested, restorer_.get(),
            &SessionRestorer::on_restore_anyway);
    connect(open_road_.get(), &OpenRoad::pdfExtractRequested, open_ways_.get(), &OpenWays::on_pdf_extract);
    connect(palette_, &CommandPalette::closed, &links_, [this] {
        if (EditorWidget* editor = tab_host_->current_editor()) editor->setFocus(Qt::OtherFocusReason);
    });
    connect(status_->editor_status_bar(), &EditorStatusBar::encodingClicked, &links_, [this](QPoint global_pos) {
        if (tab_host_->current_editor() != nullptr && menus_->encoding_menu() != nullptr)
            menus_->encoding_menu()->popup(global_pos);
    });
    connect(&FontManager::instance(), &FontManager::fontsChanged, &links_, [this] {
        side_panel_->apply_panel_fonts();
        status_->apply_ui_fonts();
    });
    connect(&SearchRuleFiles::instance(), &SearchRuleFiles::readFailed, &links_, [this](const RuleFileError& error) {
        if (reporter_window() == this) status_->report_rule_file_error(error);
    });
}

MainWindow::~MainWindow() {
    close_road_->set_closing();
    // The tabs go first, each let go by the recovery keeper with its record
    // kept, while the rest of the window still exists: nothing a tab emits
    // on its way out reaches a half-destroyed window, and nothing of the
    // window reacts to the container's last signals.
    tab_host_->delete_strip();
    tabs_ = nullptr;
    source_control_->stop_at_window_end();
    projects_->release_file_tables();
}

EditorTabWidget* MainWindow::tabs() const { return tabs_; }

MainWindow* MainWindow::reporter_window() {
    if (auto* active = qobject_cast<MainWindow*>(QApplication::activeWindow());
        active != nullptr && !active->close_road().closing())
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget); window != nullptr && !window->close_road().closing())
            return window;
    }
    return nullptr;
}

void MainWindow::on_action_new_window() {
    auto* window = new MainWindow(nullptr, Folders::Empty);
    // A closed extra window goes with everything it holds.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void MainWindow::restart_application() {
    if (!close_road_->save_or_discard_dirty_tabs_everywhere()) return;
    app_restart::arm();
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        QCoreApplication::quit();
        // quit() closes every window before the loop ends; a window still
        // shown refused, so the program goes on and later closes must ask
        // about unsaved changes again.
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                app_restart::disarm();
                return;
            }
        }
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const bool installing = updates::UpdateService::instance().state() == updates::State::Installing;
    if (installing || app_restart::armed() || close_road_->save_or_discard_dirty_tabs()) {
        close_road_->accept_close(event);
        release_services();
        return;
    }
    event->ignore();
}

void MainWindow::release_services() {
    projects_->release_file_tables();
    side_panel_->find_in_files()->cancel_search();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (OpenWays::offers_paths(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) { open_ways_->on_drop(event); }

}  // namespace zun_app
