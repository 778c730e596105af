#include "app/shell/window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/editor_tab/tabbar/editor_tab_bar.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/project_file.h"
#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/status/scan_status_segment.h"
#include "app/search_panel/extract/rich_text_extractor.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/sessions/session/session_records.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/shell/palette/command_palette.h"
#include "app/shell/selftest/self_test.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/plain_text.h"
#include "app/shell/window/window_paths.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

constexpr char kRecentFilesMaxKey[] = "settings/file/recentFilesMax";

}  // namespace

MainWindow::MainWindow(QWidget* parent) : MainWindow(parent, Folders::Restore) {}

MainWindow::MainWindow(QWidget* parent, Folders folders) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zun"));
    resize(kInitialWidth, kInitialHeight);
    setAcceptDrops(true);

    previews_ = std::make_unique<WebPreviewHost>();
    lsp_ = new LspManager(this);
    tabs_ = new EditorTabWidget(this);

    recovery_ = new RecoveryKeeper(
        [this](const DocumentTab* tab) -> QString {
            if (tab == nullptr || tab->path_empty()) return {};
            const QString path = text_path(tab->current_path());
            if (path.isEmpty() || path.startsWith(QLatin1String("recovery:"))) return {};
            return open_projects_.owner_of(path);
        },
        [this](const QString& owner) { return keep_unsaved(owner); }, this);
    // A second running copy must not take this one's live records for
    // orphans; the lock says which process keeps the records.
    recovery_store::hold_records_lock();

    connect_tab_container();

    build_side_panel();
    build_shell();
    build_menus();

    ContentIndexService::instance().set_extractor(make_rich_text_extractor(plugin_manager()));

    SettingsStore& settings = SettingsStore::instance();
    apply_recent_files_max();
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kRecentFilesMaxKey)) apply_recent_files_max();
    });

    autosave_timer_ = new QTimer(this);
    connect(autosave_timer_, &QTimer::timeout, this, &MainWindow::autosave_now);
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settings/autosave/enabled") || key == QLatin1String("settings/autosave/intervalSec"))
            sync_autosave_timer();
    });
    sync_autosave_timer();

    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settings/session/restoreTabs")) on_restore_tabs_changed();
    });
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settings/lsp/enabled") || key == QLatin1String("settings/lsp/clangdPath"))
            apply_lsp_setting();
    });
    connect(lsp_, &LspManager::diagnosticsReady, this, &MainWindow::route_diagnostics);
    if (folders_ != nullptr)
        connect(folders_, &ProjectTreePanel::activeRootChanged, this, &MainWindow::schedule_lsp_root_check);

    if (folders == Folders::Restore) restore_folders();
    sync_search_roots();

    palette_ = new CommandPalette(centralWidget());
    palette_->hide();
    connect(palette_, &CommandPalette::closed, this, [this] {
        if (EditorWidget* editor = current_editor()) editor->setFocus(Qt::OtherFocusReason);
    });

    scan_status_ = new ScanStatusSegment(this);
    statusBar()->addPermanentWidget(scan_status_);
    if (find_in_files_ != nullptr) {
        connect(find_in_files_, &FindInFilesDock::foldersRequested, this,
                [this] { scan_status_->show_folders(statusBar()); });
    }
    connect(&FileTableService::instance(), &FileTableService::saveFailed, this, [this](const QString& root) {
        if (folders_ == nullptr || !folders_->roots().contains(root)) return;
        statusBar()->showMessage(
            tr("The file list of %1 could not be saved; it will be rebuilt next time.").arg(QDir::toNativeSeparators(root)),
            kRuleErrorMs);
    });
    connect(&FileTableService::instance(), &FileTableService::projectFileChanged, this, [this](const QString& path) {
        if (open_projects_.find(path) == nullptr) return;
        sync_all_search_roots();
        const project::Result loaded = project::load(path);
        if (loaded.ok()) note_project_policy(path, loaded);
    });
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String("settings/search/useGitignore")) sync_search_roots();
    });
    connect(&SearchRuleFiles::instance(), &SearchRuleFiles::changed, this, [this] { sync_search_roots(); });
    connect(&SearchRuleFiles::instance(), &SearchRuleFiles::readFailed, this, [this](const RuleFileError& error) {
        if (reporter_window() == this) report_rule_file_error(error);
    });
    report_rule_errors_so_far();

    editor_status_ = new EditorStatusBar(this);
    connect(editor_status_, &EditorStatusBar::encodingClicked, this, [this](QPoint global_pos) {
        if (current_editor() != nullptr && encoding_menu() != nullptr) encoding_menu()->popup(global_pos);
    });
    statusBar()->addPermanentWidget(editor_status_);

    update_pill_ = new QToolButton(this);
    update_pill_->setObjectName(QStringLiteral("updatePill"));
    update_pill_->setAutoRaise(true);
    update_pill_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    update_pill_->setCursor(Qt::PointingHandCursor);
    update_pill_->hide();
    statusBar()->addPermanentWidget(update_pill_);
    connect(update_pill_, &QAbstractButton::clicked, this, &MainWindow::on_action_check_updates);
    apply_update_pill_theme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &MainWindow::apply_update_pill_theme);

    statusBar()->showMessage(tr("Ready"));

    for (QWidget* widget : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(statusBar()),
                            static_cast<QWidget*>(editor_status_), static_cast<QWidget*>(tabs_->tabBar())}) {
        widget->setCursor(Qt::ArrowCursor);
    }

    update_title();
    update_status_segments();
    apply_ui_fonts();

    if (updates::updates_supported() && !self_test::active()) {
        connect(&updates::UpdateService::instance(), &updates::UpdateService::stateChanged, this,
                &MainWindow::refresh_update_pill);
        refresh_update_pill();
        updates::register_for_restart();
        updates::UpdateService::instance().start_scheduler();
    }
}

MainWindow::~MainWindow() {
    closing_ = true;
    // The tabs go first, each let go by the recovery keeper with its record
    // kept, while the rest of the window still exists: nothing a tab emits
    // on its way out reaches a half-destroyed window, and nothing of the
    // window reacts to the container's last signals.
    EditorTabWidget* tabs = tabs_;
    for (int i = 0; i < tabs->count(); ++i) {
        if (auto* tab = qobject_cast<DocumentTab*>(tabs->widget(i))) recovery_->release(tab, RecoveryKeeper::Release::Keep);
    }
    tabs_ = nullptr;
    tabs->disconnect(this);
    tabs->tabBar()->disconnect(this);
    delete tabs;
    if (!stop_source_control_thread(kSourceControlStopMs)) {
        // Still running: it must outlive the window instead of being destroyed
        // while it runs.
        source_control_thread_->setParent(nullptr);
        connect(source_control_thread_, &QThread::finished, source_control_thread_, &QObject::deleteLater);
    }
    FileTableService::instance().release(this);
    sync_all_search_roots();
}

editor::PluginManager& MainWindow::plugin_manager() {
    static editor::PluginManager manager;
    return manager;
}

void MainWindow::refresh_document_set() {
    file_sets::set_document_patterns(rich_reader_patterns(plugin_manager()));
    document_set_ready() = true;
    sync_all_search_roots();
}

bool& MainWindow::document_set_ready() {
    static bool ready = false;
    return ready;
}

void MainWindow::connect_tab_container() {
    connect(tabs_, &QTabWidget::tabCloseRequested, this, &MainWindow::on_tab_close);
    if (auto* bar = qobject_cast<EditorTabBar*>(tabs_->tabBar())) {
        connect(bar, &EditorTabBar::newTabRequested, this, &MainWindow::on_action_new);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::update_title);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        update_preview_action();
        update_undo_actions();
        update_export_pdf_action();
        update_line_separators_menu();
        update_encoding_menu();
        update_status_segments();
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* page = tabs_->widget(index)) page->setFocus(Qt::OtherFocusReason);
    });
    connect(tabs_, &EditorTabWidget::tabsChanged, this, &MainWindow::persist_session_tabs);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::persist_session_tabs);
    connect(tabs_->tabBar(), &QTabBar::tabMoved, this, &MainWindow::persist_session_tabs);
    connect(tabs_, &EditorTabWidget::tabsChanged, this, &MainWindow::retract_stale_notice);
}

void MainWindow::apply_recent_files_max() {
    const int max = SettingsStore::instance().value(QLatin1String(kRecentFilesMaxKey)).toInt();
    RecentFiles::instance().set_max(max);
    RecentFiles::projects().set_max(max);
    if (open_recent_menu_ != nullptr) open_recent_menu_->setEnabled(max >= 1);
}

// Without a stored list the current folder is the one root, unless it is the
// file-system root or the home folder: a program started from a desktop
// launcher often runs there, and a first start would scan the whole tree.
void MainWindow::restore_folders() {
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

void MainWindow::report_rule_errors_so_far() {
    for (RuleFile file : {RuleFile::Excludes, RuleFile::FileSets}) {
        if (const std::optional<RuleFileError> error = SearchRuleFiles::instance().error(file)) {
            report_rule_file_error(*error);
        }
    }
}

void MainWindow::report_rule_file_error(const RuleFileError& error) {
    const QString text = error.line < 1 ? tr("Search rules could not be read: %1 — %2").arg(error.file, error.message)
                                        : tr("Search rules could not be read: %1:%2").arg(error.file).arg(error.line);
    statusBar()->showMessage(text, kRuleErrorMs);
}

MainWindow* MainWindow::reporter_window() {
    if (auto* active = qobject_cast<MainWindow*>(QApplication::activeWindow()); active != nullptr && !active->closing_)
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget); window != nullptr && !window->closing_) return window;
    }
    return nullptr;
}

void MainWindow::route_diagnostics(const QString& path, const std::vector<EditorDiagnostic>& diagnostics) {
    if (tabs_ == nullptr) return;
    const std::filesystem::path wanted = comparable_path(fs_path(path));
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* editor = qobject_cast<EditorWidget*>(tabs_->widget(i));
        if (editor == nullptr || editor->path_empty()) continue;
        if (comparable_path(editor->current_path()) == wanted) {
            editor->set_diagnostics(diagnostics);
            return;
        }
    }
}

void MainWindow::refresh_update_pill() {
    const updates::UpdateService& service = updates::UpdateService::instance();
    if (service.state() != updates::State::ReadyToInstall) {
        update_pill_->hide();
        return;
    }
    const QString text = tr("Update %1 ready").arg(service.ready_version());
    update_pill_->setToolTip(plain_tool_tip(text));
    update_pill_->setText(update_pill_->fontMetrics().elidedText(text, Qt::ElideRight, kUpdatePillTextWidth));
    update_pill_->show();
}

}  // namespace zun_app
