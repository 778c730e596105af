// A main window of the program: the tab container of documents, the side
// panel, the menus, the status bar and the services that belong to one
// window. Its members are spread over several files by topic: construction
// and teardown (main_window.cpp), the three build steps
// (main_window_build.cpp), the roads that open, save and close documents
// (main_window_documents.cpp), folders and projects
// (main_window_projects.cpp) and the title and status strip
// (main_window_status.cpp).
//
// The build steps are minimal for now: the side panel holds the folders
// panel and the find-in-files panel on a stack, the shell is that stack
// beside the editor column, and the menu bar has its File menu only.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/projects/project/open_projects.h"
#include "app/updates/service/update_service.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/encoding/line_endings.h"
#include "editor/encoding/text_encoding.h"

class QAction;
class QActionGroup;
class QMenu;
class QSplitter;
class QStackedWidget;
class QThread;
class QTimer;
class QToolButton;

namespace editor {
class PluginManager;
}

namespace zun_app {

class ActivityBar;
class CommandPalette;
class DocumentTab;
class EditorStatusBar;
class EditorTabWidget;
class EditorWidget;
class FindInFilesDock;
class LspManager;
class ProjectTreePanel;
class RecentFiles;
class RecoveryKeeper;
class ScanStatusSegment;
class SourceControlPanel;
class SourceControlWorker;
struct ChangeItem;
class WebPreviewHost;
struct RuleFileError;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // What a new window starts with.
    enum class Folders {
        Restore = 0,  // the stored workspace folders and active root (the first window)
        Empty = 1,    // no folders (New Window)
    };

    static constexpr int kInitialWidth = 1280;
    static constexpr int kInitialHeight = 800;
    static constexpr int kDefaultSidePanelWidth = 270;
    static constexpr int kRuleErrorMs = 8000;
    static constexpr int kUpdatePillTextWidth = 220;

    explicit MainWindow(QWidget* parent = nullptr);
    MainWindow(QWidget* parent, Folders folders);
    ~MainWindow() override;

    // The plug-in manager of the process: built on first use, destroyed at
    // process exit after every window.
    static editor::PluginManager& plugin_manager();
    // Recomputes the built-in "documents" file set from the enabled rich
    // readers, marks it ready and lets every window recompute its roots.
    static void refresh_document_set();
    // False until refresh_document_set has run once.
    static bool& document_set_ready();

    // Read-outs ---------------------------------------------------------------

    EditorTabWidget* tabs() const { return tabs_; }
    DocumentTab* current_tab() const;
    EditorWidget* current_editor() const;
    LspManager* lsp_manager() const { return lsp_; }
    ProjectTreePanel* folders_panel() const { return folders_; }
    FindInFilesDock* find_in_files() const { return find_in_files_; }
    EditorStatusBar* editor_status_bar() const { return editor_status_; }
    QToolButton* update_pill() const { return update_pill_; }
    CommandPalette* command_palette() const { return palette_; }
    RecoveryKeeper* recovery_keeper() const { return recovery_; }
    WebPreviewHost* web_preview_host() const { return previews_.get(); }
    QMenu* open_recent_menu() const { return open_recent_menu_; }
    const OpenProjects& open_projects() const { return open_projects_; }
    int side_panel_width() const { return side_panel_width_; }
    ActivityBar* activity_bar() const { return activity_bar_; }
    QStackedWidget* main_stack() const { return main_stack_; }
    QWidget* settings_page() const { return settings_page_; }
    QStackedWidget* side_stack() const { return side_stack_; }
    QSplitter* splitter() const { return splitter_; }
    // The id of the side panel shown; empty while the side panel is collapsed.
    const QString& active_panel_id() const { return active_panel_; }
    bool closing() const { return closing_; }

    // Documents -----------------------------------------------------------------

    // Opens a project file as a project, adds a folder as a workspace root
    // and opens anything else as a file in a tab (or activates its tab).
    void open_path(const QString& path);
    void open_paths(const QStringList& paths);
    // Opens `path` in a text tab, or activates the tab that shows it already;
    // reports a failure itself. `forced_text` is accepted for the tab kinds
    // to come; every file opens as text for now.
    void open_file_in_tab(const QString& path, bool forced_text = false,
                          std::optional<editor::encoding::TextEncoding> encoding = std::nullopt);
    // open_paths, then brings the window forward.
    void handle_external_open(const QStringList& paths);
    // Opens `path` from the recent list.
    void open_recent(const QString& path);
    // The tab's file name, its title, or "[Untitled]".
    QString display_name(const DocumentTab* tab) const;
    // Runs the Save / Discard / Cancel question for the dirty tabs of this
    // window, then of every other main window; false once one is cancelled.
    bool save_or_discard_dirty_tabs_everywhere();
    // The question for this window's dirty tabs only.
    bool save_or_discard_dirty_tabs();

    // Session and recovery: the tab records are not kept yet.
    void persist_session_tabs();
    void retract_stale_notice();
    void autosave_now();
    void sync_autosave_timer();
    struct Policy {
        bool keep_unsaved = true;
        bool autosave = false;
    };
    Policy policy_of(const QString& owner) const;
    void note_project_policy(const QString& project_file, const QJsonObject& contents);

    // Folders and projects ----------------------------------------------------------

    void sync_search_roots();
    static void sync_all_search_roots();
    void open_project(const QString& project_file);
    void close_project(const QString& project_file);
    void close_projects_except(const QString& project_file);
    void rename_project(const QString& project_file);
    // The project the Project menu's items act on (empty when none).
    QString target_project() const;

    // Language server ------------------------------------------------------------------

    static constexpr int kLspRootCheckMs = 300;
    // Starts or stops the language-server session from the settings.
    void apply_lsp_setting();
    // The active folder of the folders panel, else the current file's folder.
    QString context_root() const;
    // The work tree above the context root, else the context root itself.
    QString lsp_root_path() const;
    QString discover_compile_commands_dir() const;
    // Runs the project-configuration plug-in; returns its result code (0
    // when there is none) and shows its message.
    int ensure_project_config(bool report);
    // Stops the session and clears every editor tab's diagnostics.
    void stop_lsp();
    // Checks the root 300 ms after the last call while a session runs.
    void schedule_lsp_root_check();
    void restart_lsp_if_root_changed();
    QString lsp_root() const { return lsp_root_; }
    // The View menu's "Show LSP Diagnostics" (its check state) and
    // "Refresh UE clangd Config".
    void on_action_show_lsp_diagnostics(bool checked);
    void on_action_refresh_project_config();

    // Title and status ----------------------------------------------------------------

    void update_title();
    void update_status_segments();
    void apply_ui_fonts();
    void apply_panel_fonts();
    void apply_update_pill_theme();
    // Shows, hides and labels the update pill from the update service.
    void refresh_update_pill();

    // Menus -----------------------------------------------------------------------------

    void update_preview_action();
    void update_undo_actions();
    void update_export_pdf_action();
    void update_line_separators_menu();
    void update_encoding_menu();
    void rebuild_recent_menu();
    void rebuild_recent_projects_menu();
    void rebuild_appearance_menu();
    void resync_appearance_menu();
    QMenu* encoding_menu() const { return encoding_menu_; }
    QMenu* appearance_menu() const { return appearance_menu_; }
    // The guarded install of a ready update: false while one runs, when the
    // unsaved-changes question is cancelled or the install does not start.
    bool install_update();

    // Language server: routes diagnostics of `path` to the first editor tab
    // that shows the same file; drops them when none does.
    void route_diagnostics(const QString& path, const std::vector<EditorDiagnostic>& diagnostics);
    // Shows a rule-file error when this window is the reporter window.
    void report_rule_file_error(const RuleFileError& error);
    // The window that reports process-wide errors: the active main window
    // that is not closing, else the first such top-level window.
    static MainWindow* reporter_window();

public slots:
    void on_action_new();
    void on_action_open_file();
    void on_action_open_folder();
    void on_action_new_project();
    void on_action_open_project();
    bool on_action_save();
    bool on_action_save_as();
    void on_action_export_pdf();
    void on_action_new_window();
    void on_action_check_updates();
    // Asks about unsaved changes everywhere; when nothing is cancelled, arms
    // the restart and quits so that the program starts again.
    void restart_application();
    void on_tab_close(int index);
    // Menu commands forwarded to the current tab (main_window_menus.cpp).
    void on_action_undo();
    void on_action_redo();
    void on_action_cut();
    void on_action_copy();
    void on_action_paste();
    void on_action_select_all();
    void on_action_find();
    void on_action_find_next();
    void on_action_find_prev();
    void on_action_next_occurrence();
    void on_action_prev_occurrence();
    void on_action_next_change();
    void on_action_prev_change();
    void on_action_toggle_fold();
    void on_action_goto_matching_bracket();
    void on_action_expand_selection();
    void on_action_shrink_selection();
    void on_action_select_line();
    void on_action_find_in_files();
    void on_action_replace();
    void on_action_goto_line();
    void on_action_command_palette();
    void on_action_toggle_preview();
    void on_action_about();
    void on_action_set_eol(editor::EolKind kind);
    void on_action_convert_encoding(editor::encoding::TextEncoding encoding);
    void on_action_reopen_with_encoding(editor::encoding::TextEncoding encoding);
    void open_file_associations_dialog();

    // Side panel and settings page.
    void on_activity(const QString& id);
    void show_panel(const QString& id);
    void collapse_panel();
    void on_toggle_side_bar();
    void open_settings();
    void close_settings();
    void on_update_requested();

    // Source control and the folders panel's requests ---
    // The source-control members stand in for the version-control work
    // (main_window_source_control.cpp), the folder members for the projects
    // work (main_window_projects.cpp).
public:
    // Enables "git" and the Source Control item exactly while an enabled
    // version-control provider is loaded; collapses a shown "git" panel
    // when none is.
    void sync_vcs_nav();
    SourceControlPanel* source_control_panel() const { return source_control_panel_; }
    QAction* source_control_action() const { return source_control_action_; }
    void refresh_source_control();
    void on_source_control_refreshed(const QVector<zun_app::ChangeItem>& items, const QString& branch, quint64 epoch);
    void open_diff_tab(const QString& path, int axis);
    void stage_file(const QString& path);
    void unstage_file(const QString& path);
    void stage_all();
    void unstage_all();
    void commit_changes(const QString& message);
    void discard_file(const QString& path);
    void add_to_gitignore(const QString& path);
    void discard_all();
    void add_folder_to_project(const QString& project_file, const QString& folder);
    void remove_folder_from_project(const QString& project_file, const QString& folder);
    void offer_defender_exclusion(const QStringList& folders);
    void open_search_settings(const QString& project_file);
    bool project_can_hold(const QString& project_file, const QString& folder);
    void persist_workspace_folders();
    void persist_active_root();

signals:
    void requestSourceControlRefresh(quintptr info_ptr, quintptr ctx, const QString& repo_root, quint64 epoch);

private:
    SourceControlPanel* source_control_panel_ = nullptr;
    quint64 source_control_epoch_ = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Construction.
    void connect_tab_container();
    void apply_recent_files_max();
    void restore_folders();
    void report_rule_errors_so_far();
    void build_side_panel();
    void open_search_hit(const QString& path, int line, int column);
    void on_update_state(updates::State state);
    // Asks about unsaved changes everywhere, then installs the ready update.
    void run_install_sequence();
    bool settings_open() const;
    void build_shell();
    void build_menus();
    void build_project_menu(QMenu* menu);
    void build_edit_menu();
    void build_view_menu();
    void build_help_menu();
    void navigate_change(int direction);
    void fill_recent_menu(QMenu* menu, RecentFiles& list, const QString& empty_text,
                          void (MainWindow::*open)(const QString&));

    // Documents.
    void add_text_tab(EditorWidget* tab, const QString& path);
    void connect_tab_signals(DocumentTab* tab);
    // The caret and branch of a text tab refresh the status strip while it is current.
    void connect_status_signals(EditorWidget* editor);
    void refresh_tab_label(DocumentTab* tab);
    int index_of_file(const std::filesystem::path& file) const;
    bool save_tab(DocumentTab* tab);
    bool save_tab_as(DocumentTab* tab);
    // The unsaved-changes question for one tab: true when it may go.
    bool settle_unsaved(DocumentTab* tab);
    void close_tab_now(int index);

    // Members built by the construction, in declaration order.
    EditorTabWidget* tabs_ = nullptr;
    RecoveryKeeper* recovery_ = nullptr;
    QTimer* autosave_timer_ = nullptr;
    ScanStatusSegment* scan_status_ = nullptr;
    EditorStatusBar* editor_status_ = nullptr;
    bool closing_ = false;
    QToolButton* update_pill_ = nullptr;
    CommandPalette* palette_ = nullptr;
    int side_panel_width_ = kDefaultSidePanelWidth;
    std::unique_ptr<WebPreviewHost> previews_;
    LspManager* lsp_ = nullptr;
    QString lsp_root_;
    QTimer* lsp_root_timer_ = nullptr;

    // Built by the three build steps.
    QStackedWidget* side_stack_ = nullptr;
    ProjectTreePanel* folders_ = nullptr;
    FindInFilesDock* find_in_files_ = nullptr;
    QSplitter* splitter_ = nullptr;
    ActivityBar* activity_bar_ = nullptr;
    QStackedWidget* main_stack_ = nullptr;
    QWidget* settings_page_ = nullptr;
    QString active_panel_;
    bool install_when_ready_ = false;
    bool install_in_progress_ = false;
    QThread* source_control_thread_ = nullptr;
    SourceControlWorker* source_control_worker_ = nullptr;

public:
    // How long the destructor waits for the source-control thread.
    static constexpr int kSourceControlStopMs = 1000;
    QThread* source_control_thread() const { return source_control_thread_; }
    // Asks the source-control thread to quit and waits up to `bound_ms`;
    // false (logged) when it was still running then.
    bool stop_source_control_thread(int bound_ms);

private:
    QMenu* open_recent_menu_ = nullptr;
    QMenu* project_menu_ = nullptr;
    QMenu* recent_projects_menu_ = nullptr;
    QMenu* projects_group_menu_ = nullptr;
    QAction* export_pdf_action_ = nullptr;
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;
    QActionGroup* eol_group_ = nullptr;
    QAction* eol_unix_ = nullptr;
    QAction* eol_windows_ = nullptr;
    QAction* eol_mac_ = nullptr;
    QMenu* encoding_menu_ = nullptr;
    QActionGroup* encoding_group_ = nullptr;
    QList<QAction*> encoding_actions_;
    QMenu* reopen_encoding_menu_ = nullptr;
    QAction* source_control_action_ = nullptr;
    QAction* preview_action_ = nullptr;
    QAction* lsp_diagnostics_action_ = nullptr;
    QActionGroup* wrap_indent_group_ = nullptr;
    QMenu* appearance_menu_ = nullptr;
    QActionGroup* theme_group_ = nullptr;
    QActionGroup* scheme_group_ = nullptr;

    // Projects of this window.
    OpenProjects open_projects_;
};

}  // namespace zun_app
