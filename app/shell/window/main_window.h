// A main window of the program: the tab container of documents, the side
// panel, the menus, the status bar and the services that belong to one
// window. Its members are spread over several files by topic: construction
// and teardown (main_window.cpp), the three build steps
// (main_window_build.cpp), the ways documents arrive
// (main_window_open_ways.cpp, main_window_recent.cpp), opening a file in a
// tab (main_window_open.cpp), wiring tabs (main_window_tab_wiring.cpp),
// saving (main_window_save.cpp), closing tabs and windows
// (main_window_close.cpp), the unsaved-changes policy
// (main_window_policy.cpp), the session records
// (main_window_session_*.cpp, main_window_recovered.cpp), folders and
// projects (main_window_projects.cpp) and the title and status strip
// (main_window_status.cpp).
//
// The build steps are minimal for now: the side panel holds the folders
// panel and the find-in-files panel on a stack, the shell is that stack
// beside the editor column, and the menu bar has its File menu only.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/projects/project/open_projects.h"
#include "app/projects/project/unsaved_overrides.h"
#include "app/sessions/session/session_records.h"
#include "app/sessions/session/record_cache.h"
#include "app/sessions/session/session_types.h"
#include "app/updates/service/update_service.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/encoding/line_endings.h"
#include "editor/encoding/text_encoding.h"

class QAction;
class QActionGroup;
class QCloseEvent;
class QMenu;
class QSplitter;
class QStackedWidget;
class QThread;
class QTimer;
class QToolButton;

namespace editor {
class PluginManager;
struct LoadedPlugin;
}

namespace zun_app {

namespace project {
struct Result;
}

namespace journal {
class OpenAttempt;
}

class ActivityBar;
class CommandPalette;
class DocumentTab;
class EditorStatusBar;
class EditorTabWidget;
class EditorWidget;
class FindInFilesDock;
class LspManager;
class PluginsPanel;
class PluginRichCodec;
class ProjectTreePanel;
class QuarantineBanner;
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

    // Ways in ---
    // Opens a project file as a project, adds a folder as a workspace root
    // and opens a regular file in a tab; true only when a tab shows the file.
    bool open_path(const QString& path);
    // Projects first, then everything else in order; the last tab opened
    // stays in front of a running session restore.
    void open_paths(const QStringList& paths);
    // open_paths, then shows the window normally, raises and activates it.
    void handle_external_open(const QStringList& paths);
    // Opens an entry of the recent-files menu; a gone file asks whether to
    // drop it from the list.
    void open_recent(const QString& path);
    // A recovered text as a new untitled, modified tab titled `title`, whose
    // recovery record is written at once.
    void open_beside(EditorWidget* editor, const QString& text, const QString& title);
    void connect_editor_signals(EditorWidget* editor);
    // Fills `menu` from `list`: one row per entry, then "Clear Recent".
    void fill_recent_menu(QMenu* menu, RecentFiles& list, bool projects);
    // Paths dropped on text tabs that the next event-loop turn opens.
    const QStringList& pending_dropped_paths() const { return pending_drops_; }

    // Tab wiring ---
    // Wires a tab already in the strip to the window: the recovery keeper
    // watches it first, then its signals reach the window's reactions.
    void connect_tab_signals(DocumentTab* tab);
    // The tab's file name; for a tab without a file its title, or "[Untitled]".
    QString display_name(const DocumentTab* tab) const;


    // Projects (interim, see main_window_projects.cpp) ---
    void open_recent_project(const QString& path);
    void exclude_added_from_defender(const QStringList& folders);
    void rebuild_diff_tabs_for_path(const QString& path);
    void update_diff_tabs_blocked();
    // Runs the Save / Discard / Cancel question for the dirty tabs of this
    // window, then of every other main window; false once one is cancelled.
    bool save_or_discard_dirty_tabs_everywhere();
    // The question for this window's dirty tabs only.
    bool save_or_discard_dirty_tabs();

    // Save and close ---------------------------------------------------------------

    // How long unprotected waits, over all its tabs together, for base
    // fingerprints still being computed.
    static constexpr int kBaseWaitMs = 5000;
    static constexpr int kExportMessageMs = 5000;
    // Saves the current tab under `path`; true when saved. A text tab saved
    // under a rich reader's suffix is replaced by a rich-document tab.
    bool save_current_tab_as(const QString& path);
    // True when another tab shows `path`; the user was told and nothing was
    // written.
    bool refuses_save_over_another_tab(DocumentTab* tab, const QString& path);
    // The document tabs with unsaved changes, in strip order.
    QList<DocumentTab*> dirty_tabs() const;
    // Those of `tabs`, in order, whose edits no recovery record holds; the
    // others' records are written before it returns.
    QList<DocumentTab*> unprotected(const QList<DocumentTab*>& tabs);
    // The Save / Discard / Cancel question for `tabs`: true when closing
    // may go on.
    bool save_or_discard(const QList<DocumentTab*>& tabs);
    // Lets the window close: the tabs' records stay for the next start.
    void accept_close(QCloseEvent* event);


    // Recovery policy ---------------------------------------------------------------
    // Whether an owner's unsaved edits are kept in recovery records and
    // saved by autosave: a project's override where its file sets one, else
    // the global setting (main_window_policy.cpp).

    static constexpr int kAutosaveFailedMs = 8000;
    struct Policy {
        bool keep_unsaved = true;
        bool autosave = false;
    };
    Policy policy_of(const QString& owner) const;
    bool keep_unsaved(const QString& owner) const { return policy_of(owner).keep_unsaved; }
    bool autosave_on(const QString& owner) const { return policy_of(owner).autosave; }
    // Stores the overrides a project's file gives, then syncs the timer.
    void note_project_policy(const QString& owner, const project::Result& result);
    // Drops a closed project's overrides (the caller syncs the timer).
    void forget_project_policy(const QString& owner) { project_overrides_.remove(owner); }
    // Runs the autosave timer while the global setting or any project turns
    // autosave on, at the period of "settings/autosave/intervalSec".
    void sync_autosave_timer();
    // The autosave period for a stored interval in seconds.
    static int autosave_period_ms(int interval_sec);
    QTimer* autosave_timer() const { return autosave_timer_; }
    // The open projects for changing (tests open projects through it).
    OpenProjects& open_projects() { return open_projects_; }
    // Saves the dirty text tabs whose owner has autosave on, passing over
    // those that wait for the user or hold a character their encoding
    // cannot write.
    void autosave_now();

    // Open road -------------------------------------------------------------------

    // From this size the road shows "Opening %1…" for kAnnounceOpeningMs
    // before the load begins.
    static constexpr uint64_t kAnnounceOpeningFrom = uint64_t{4} << 20;
    static constexpr int kAnnounceOpeningMs = 4000;
    // Opens `path` in the tab kind it calls for (PDF, table, image, rich
    // document or text), or makes current the tab that shows it already.
    // True when a tab shows the file afterwards; false when it was refused,
    // skipped or failed (reported to the user, or to the log during a
    // session restore). `as_text` asks for a table's file as text; the
    // encoding forces how a text tab decodes it.
    bool open_file_in_tab(const QString& path, bool as_text = false,
                          std::optional<editor::encoding::TextEncoding> encoding = std::nullopt);
    // True when the road may go on: the file is not quarantined, or the
    // user chose to open it anyway.
    bool pass_quarantine_gate(const QString& path);
    // True when the file may be opened as text.
    bool pass_binary_gate(const QString& path, const QString& extension, bool as_text);
    // Journals the file of `widget` (a document tab with a file) for the
    // next 5000 ms, so that a crash meanwhile is charged to it.
    void give_open_marker_to(QWidget* widget);
    // A warning box with OK only; during a session restore a log line.
    void report_open_failure(const QString& title, const QString& text, const QString& reason = QString());
    // Puts the file at the front of the recent-files list (not during a
    // session restore).
    void record_recent(const QString& path) const;
    // The banner's notices for files a restore or the last run skipped; a
    // recovery record (".zunrec") gets none. Several crashed files share one
    // notice.
    void show_quarantine_notice(const QString& path);
    void show_quarantine_notice(const QStringList& paths);
    void show_binary_notice(const QString& path);
    // Hides the banner once a tab shows the file it speaks of.
    void retract_stale_notice();
    QuarantineBanner* quarantine_banner() const { return quarantine_banner_; }
    const QString& notice_path() const { return notice_path_; }
    // Set by the session restore around each of its opens: the road then
    // asks nothing, logs its failures and lists quarantined files under
    // `owner` in quarantine_skips().
    void set_opening_restored_tab(bool opening, const QString& owner = QString());
    bool opening_restored_tab() const { return opening_restored_tab_; }
    const QHash<QString, QStringList>& quarantine_skips() const { return quarantine_skips_; }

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

    // Plug-ins ---------------------------------------------------------------------------

    static constexpr int kPluginsLoadedMs = 3000;
    // Loads the ABI plug-ins of `dir` once per process (file-name order, the
    // Qt-version manifest beside each file decides), applies the switch-off
    // list "plugins/disabled" and updates everything that follows the set of
    // plug-ins: themes, the documents file set, the Plugins panel, the
    // source-control entry points, the status bar and the language server.
    void load_plugins(const std::filesystem::path& dir);
    // Rebuilds the Plugins panel's rows from the loaded ABI plug-ins and the
    // web preview plug-ins; nothing without a panel.
    void refresh_plugins_panel();
    PluginsPanel* plugins_panel() const { return plugins_panel_; }
    // The panel's switch: takes effect at once, nothing restarts.
    void on_plugin_toggled(const QString& id, bool enabled);

    // Language server: routes diagnostics of `path` to the first editor tab
    // that shows the same file; drops them when none does.
    void route_diagnostics(const QString& path, const std::vector<EditorDiagnostic>& diagnostics);
    // Shows a rule-file error when this window is the reporter window.
    void report_rule_file_error(const RuleFileError& error);
    // The window that reports process-wide errors: the active main window
    // that is not closing, else the first such top-level window.
    static MainWindow* reporter_window();

    // Session records ---------------------------------------------------------------
    // (main_window_session_record.cpp: recording the strip into per-owner records)

    // Makes this the window that keeps the session, when no window of the
    // process has claimed it yet; later calls do nothing.
    void set_session_owner();
    bool session_owner() const { return session_owner_; }
    // Lets the next set_session_owner claim the session again (tests only).
    static void release_session_claim_for_tests();
    // The open projects' files in opening order, then "" for the global owner.
    QStringList session_owners() const;
    // The same without the global owner.
    QStringList open_project_files() const;
    // The owner of a path or tab key: "" for an empty or "recovery:" key,
    // else the open project whose folders hold the path.
    QString session_owner_of(const QString& path_or_key) const;
    session::Target target_of(const QString& owner) const;
    // Records the strip into the owners' records (only the session owner,
    // after the start-up restore began, outside passes and suspensions).
    void persist_session_tabs();
    // The tabs worth recording, in strip order; `active_key` gets the current
    // tab's key when it is recorded.
    QList<session::StripTab> recordable_strip(QString* active_key, bool recovery_only) const;
    QString recorded_active_root(const QString& project_file) const;
    session::SessionState as_written(const QString& owner, const session::SessionState& state) const;
    session::SessionState as_held(const QString& owner, const session::SessionState& state) const;
    QStringList with_recorded_spellings(const QStringList& paths) const;
    void add_open_tabs_to_record(const QString& owner, const QList<session::StripTab>& strip,
                                 const QString& active_key);
    void record_tabs_opened_meanwhile(const QStringList& owners, bool with_active);
    // Removes a file from the records of all open projects (not the global one).
    void drop_from_session(const QString& path);
    // Set by the projects road while it closes or creates a project.
    void set_persist_suspended(bool suspended) { persist_suspended_ = suspended; }
    bool restore_started() const { return restore_started_; }
    bool restoring() const { return restoring_; }
    session::RecordCache& record_cache() { return record_cache_; }
    const QHash<QString, QString>& active_keys() const { return active_keys_; }

    // Session restore ---------------------------------------------------------------
    // (main_window_session_restore.cpp: reopening recorded tabs, one per turn)

    // A recovery-record folder to look for orphans in once the queue is empty.
    struct OrphanScan {
        QString folder;
        QSet<QString> named_ids;
        QString owner;
    };
    // The start-up restore: queues every owner's recorded tabs and starts a pass.
    void restore_session_tabs();
    // Queues the recorded tabs of a project just opened; a running pass takes
    // them over, otherwise a new pass starts.
    void append_project_restore(const QString& project_file, bool pass_running);
    // Withdraws a closing project's waiting tabs.
    void drop_restore_of(const QString& project_file);
    // During a pass, keeps a tab the user opened in front.
    void keep_in_front(QWidget* widget);
    // One step of a pass: reopens at most one queued tab.
    void restore_next_tab();
    // Removes the files the open road refused during the pass from the records.
    void drop_quarantine_skips();
    // What of a loaded record this window can reopen.
    session::SessionState restorable(const QString& owner, const session::SessionState& state) const;
    const QList<session::QueuedTab>& restore_queue() const { return restore_queue_; }
    // The projects road sets this for a project opened before the start-up restore.
    void set_startup_project(const QString& project_file) { startup_project_ = project_file; }
    // The open road's note of a file it refused while a restored tab opened.
    void note_quarantine_skip(const QString& path);

    // Recovered tabs ----------------------------------------------------------------
    // (main_window_recovered.cpp: tabs reopened from recovery records)

    // Queues the usable orphan records of the pending scans.
    void queue_orphans();
    // Reopens a queued tab from its record file; the tab that shows the
    // document, or null. Every refusal leaves the record file on disk.
    DocumentTab* restore_recovered_tab(const session::QueuedTab& queued, const QString& record_file);
    // The quarantine banner's Restore Anyway: restores the held recovery.
    void on_restore_anyway();
    const QString& held_recovery_file() const { return held_recovery_file_; }

signals:
    // The end of every restore pass, also of one with nothing to restore.
    void sessionRestoreFinished();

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
    // Ways in: the text layer of a PDF as a new untitled rich document.
    void on_pdf_extract(const QString& source_path);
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

    // Documents.
    void add_text_tab(DocumentTab* tab, const QString& path);
    void refresh_tab_label(DocumentTab* tab);
    // The index of the tab that shows `file` (compared as canonical paths), else -1.
    int index_of_file(const std::filesystem::path& file) const;
    // Releases the tab at `index` with its record, removes and destroys it.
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

    // Plug-ins: the side panel's Plugins page.
    PluginsPanel* plugins_panel_ = nullptr;

    // Projects of this window.
    OpenProjects open_projects_;

    // Ways in ---
    QStringList pending_drops_;

    // Recovery policy: the overrides of open projects by project file, and
    // what the last autosave scan found about a tab's unwritable characters
    // (a full pass over a large document), kept while its text and encoding
    // stay the same.
    struct UnwritableMemo {
        std::shared_ptr<const void> root;
        int encoding = -1;
        bool unwritable = false;
    };
    QHash<QString, UnsavedOverrides> project_overrides_;
    QHash<const EditorWidget*, UnwritableMemo> unwritable_memo_;
    bool holds_unwritable(const EditorWidget* tab);
    // Open road.
    // Adds a tab the road built: the file name as its text, the path as its
    // tooltip, made current.
    void add_opened_tab(DocumentTab* tab, const QString& path);
    QuarantineBanner* quarantine_banner_ = nullptr;
    QString notice_path_;
    bool opening_restored_tab_ = false;
    QString restoring_owner_;
    QHash<QString, QStringList> quarantine_skips_;
    session::QueuedTab held_recovery_tab_;
    QString held_recovery_file_;

    // Session records.
    bool session_owner_ = false;
    bool restore_started_ = false;
    bool restoring_ = false;
    bool persist_suspended_ = false;
    QHash<QString, QString> active_keys_;
    QHash<QString, QString> active_roots_;
    QString held_over_root_;
    session::RecordCache record_cache_;

    // Session restore.
    QList<session::QueuedTab> restore_queue_;
    QString restore_active_key_;
    QPointer<QWidget> restore_pin_;
    bool kept_in_front_ = false;
    QList<OrphanScan> orphan_scans_;
    QHash<QString, QString> orphan_record_files_;
    QString startup_project_;
    static bool restore_tabs_setting();
    void on_restore_tabs_changed();
    void finish_restore_pass();
    void open_restored_tab(const session::QueuedTab& entry);
    // Interim (replaced by the projects work): the project's folder that
    // matches `folder`, else its first, made the panel's active root.
    QString activate_folder_of(const QString& project_file, const QString& folder);

};

// Open road ----------------------------------------------------------------------

// How long the journal keeps naming a file after its tab was added.
inline constexpr int kOpenMarkerHoldMs = 5000;

// The process's codec for the rich documents of `extension` (lower case,
// without the dot) read by `plugin`: built once per plug-in and extension;
// null for no plug-in or one that is switched off.
PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin* plugin, const QString& extension);

// Keeps the journal entry of a successful open for kOpenMarkerHoldMs, on
// the application object (the window's end does not cancel it).
void hold_open_marker(journal::OpenAttempt& attempt, const QString& path);

}  // namespace zun_app
