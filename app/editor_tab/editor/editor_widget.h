// The text editor tab: the document tab that shows one plain-text document of
// the engine. It owns the document and everything built around it: the text
// view and its edit commands, a background scheduler and syntax worker of its
// own, the find bar, the recovery, external-change and big-file banners, the
// source/preview stack, and the single-shot timers that debounce background
// work. GUI thread only.
//
// Construction and wiring, loading a file, the base fingerprint, saving with
// its encodings and line endings, the file on disk (watcher, disk stamp,
// banners), crash recovery, syntax spans, selection chains, breakpoints,
// navigation, in-document find and word occurrences are complete here. The
// members of the topics still to come keep their names with minimal bodies,
// each saying what it leaves out: the source-control gutter (always empty)
// and previews (never active).
#pragma once

#include <QFont>
#include <QFuture>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor_tab/tab/document_tab.h"
#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/syntax/syntax_highlighter.h"
#include "app/text_view/syntax/syntax_worker.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/buffer/range.h"
#include "editor/document/breakpoint_set.h"
#include "editor/document/document.h"
#include "editor/encoding/encoder.h"
#include "editor/encoding/line_endings.h"
#include "editor/encoding/text_encoding.h"
#include "editor/io/line_index_record.h"
#include "editor/patch/text_patch.h"
#include "editor/recovery/recovery_record.h"
#include "editor/recovery/fingerprint.h"
#include "editor/search/search_options.h"

class QFileSystemWatcher;
class QHideEvent;
class QStackedWidget;
class QTimer;

namespace editor {
class PluginManager;
}

namespace zun_app {

class BaseJobLatch;
class BigFileBanner;
class EditController;
class ExternalChangeBanner;
class FindBar;
class MarkdownPreview;
class RecoveryBanner;
class TextView;
class WebPreviewHost;

class EditorWidget : public DocumentTab {
    Q_OBJECT

public:
    // The shortcut of the view's select-line command.
    static constexpr char kSelectLineShortcut[] = "Ctrl+L";
    // From this size a load shows the wait cursor and "Opening %1…", and a
    // format reader is no longer used (the engine maps the file instead).
    static constexpr uint64_t kLargeFileBytes = uint64_t{4} << 20;
    // A mapped file below this whose line index is complete is read into
    // memory and unmapped after its load.
    static constexpr uint64_t kReleaseMappingBelow = uint64_t{64} << 20;
    static constexpr int kLspSyncDelayMs = 250;

    // Results of load_file.
    static constexpr int kLoaded = 0;
    static constexpr int kLoadFailed = 1;
    static constexpr int kCannotDecode = 2;

    // Answers of ask_unmappable.
    static constexpr int kSaveAsUtf8 = 0;
    static constexpr int kGoToCharacter = 1;
    static constexpr int kCancelSave = 2;

    // A clean document this long or longer is never reloaded silently.
    static constexpr uint64_t kSilentReloadBelow = uint64_t{64} << 20;

    // lspSync kinds.
    static constexpr int kLspOpened = 0;
    static constexpr int kLspChanged = 1;
    static constexpr int kLspClosed = 2;

    // Answers whether a language server runs that takes the file at `path`.
    // Installed by the window; without one no document text is built for
    // the language server.
    using LspWanted = std::function<bool(const QString& path)>;
    // The background job of the base fingerprint; tests replace it.
    using FingerprintJob = std::function<std::optional<editor::recovery::Fingerprint>(const std::filesystem::path&)>;
    // The modal questions of saving, replaced by tests. The unmappable one
    // gets the box's text and answers kSaveAsUtf8, kGoToCharacter or
    // kCancelSave; the overwrite one gets its text and answers true for
    // Overwrite.
    using UnmappableQuestion = std::function<int(const QString& text)>;
    using OverwriteQuestion = std::function<bool(const QString& text)>;

    // The file as the tab last read or wrote it.
    struct DiskStamp {
        int64_t size = 0;
        int64_t mtime_ms = 0;  // QFileInfo's modification time, ms since the epoch
        uint64_t device = 0;
        uint64_t inode = 0;
        bool valid = false;
    };

    // `previews` may be null and is never owned.
    EditorWidget(editor::PluginManager& plugins, WebPreviewHost* previews, QWidget* parent = nullptr);
    ~EditorWidget() override;

    // Loading ------------------------------------------------------------------

    // Reads `path` into a new document and shows it: kLoaded; kLoadFailed when
    // it cannot be read (not a regular file, missing, unreadable) or the load
    // threw; kCannotDecode when its bytes do not decode in the requested
    // encoding. On failure the tab keeps its previous document as it was.
    // A reload of the same file without an encoding reuses the encoding the
    // last load was asked for.
    int load_file(const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> encoding);
    // True when the load without an encoding returned kLoaded.
    bool load_file(const std::filesystem::path& path);
    // Empties the current document in `encoding` and marks it clean; the
    // path stays.
    void start_new_document(editor::encoding::TextEncoding encoding);

    // Starts (or restarts) the background fingerprint of the file the
    // document was loaded from or saved to; older jobs' results are dropped.
    void capture_base_fingerprint();
    // Applies a fingerprint job's result: the base when it still matches the
    // file's stamp taken at the job's start, else none.
    void take_base(std::optional<editor::recovery::Fingerprint> result);

    // Read-outs -------------------------------------------------------------------

    editor::Document* document() const { return document_.get(); }
    TextView* view() const { return view_; }
    EditController* edit_controller() const { return controller_.get(); }
    FindBar* find_bar() const { return find_bar_; }
    const std::optional<editor::recovery::Fingerprint>& base() const { return base_; }
    bool base_pending() const { return base_pending_; }
    const std::optional<editor::encoding::TextEncoding>& forced_encoding() const { return forced_encoding_; }
    const editor::SidecarKey& sidecar_key() const { return sidecar_key_; }
    editor::encoding::TextEncoding current_encoding() const;
    editor::EolKind current_eol() const;

    // Wiring by the window ---------------------------------------------------------

    void set_lsp_wanted(LspWanted wanted) { lsp_wanted_ = std::move(wanted); }
    void set_fingerprint_job(FingerprintJob job) { fingerprint_job_ = std::move(job); }
    void set_unmappable_question(UnmappableQuestion ask) { unmappable_question_ = std::move(ask); }
    void set_overwrite_question(OverwriteQuestion ask) { overwrite_question_ = std::move(ask); }
    // Runs once per load just before the new document is installed; a throw
    // from it ends the load like any exception of the load (tests use it).
    std::function<void()> load_probe;

    // Document tab ----------------------------------------------------------------

    bool is_dirty() const override;
    bool is_read_only() const override;
    bool path_empty() const override;
    std::filesystem::path current_path() const override;
    bool save() override;
    bool save_as(const std::filesystem::path& target) override;
    bool last_save_cancelled() const override { return last_save_cancelled_; }
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void select_all() override;
    void show_find() override;
    void show_replace() override;

    // Saving, encodings and line endings -------------------------------------------

    // While the document is frozen by a change of its mapped file on disk
    // the tab stays read-only whatever is asked.
    void set_read_only(bool read_only);
    void set_eol(editor::EolKind kind);
    void set_encoding(editor::encoding::TextEncoding encoding);
    bool can_convert_encoding() const;
    // The question when a character cannot be written in the document's
    // encoding: kSaveAsUtf8, kGoToCharacter or kCancelSave.
    int ask_unmappable(const editor::encoding::Unmappable& position);
    // The last load_file of `failed_load_path()` failed; saving over that
    // path is refused until a load succeeds.
    bool last_load_failed() const { return failed_load_path_.has_value(); }

    // The file on disk ---------------------------------------------------------------

    // Records the size, modification time and identity of current_path().
    void capture_disk_stamp();
    // (Re)starts watching current_path(), or its folder while it is missing.
    void arm_file_watcher();
    // A notification of the watcher; the tab looks at its own path.
    void on_file_changed(const QString& path);
    // The external-change banner waits for an answer.
    bool external_change_pending() const;
    // The mapped file under the text was changed in place or cut: the tab is
    // read-only, shows none of the mapping and offers only Reload.
    bool frozen_by_disk_change() const { return frozen_; }
    const DiskStamp& disk_stamp() const { return disk_stamp_; }
    QFileSystemWatcher* file_watcher() const { return watcher_; }
    void refresh_big_file_banner();

    // Navigation and view ------------------------------------------------------------

    // One-based line and code-point column of the primary caret; (1, 1)
    // without a view.
    std::pair<int, int> cursor_line_col() const;
    // The source-control branch of the file; empty until a provider reports one.
    const QString& branch() const { return branch_; }
    // Collapse the primary caret at the start of a zero-based line (clamped
    // to the last line) and scroll to it.
    void jump_to_line(uint32_t line);
    // The same at a byte offset, clamped to the text and moved back to the
    // start of a UTF-8 sequence or of a CR LF pair.
    void reveal_offset(uint64_t offset);
    // The caret at a UTF-16 column of a line (clamped before its break), the
    // line shown `rows_above` rows below the top.
    void reveal_position(uint32_t line, int column, int rows_above);
    // The read-only look of the search panel's fragment: the font, soft wrap
    // off for good, match fills in theme colours.
    void set_fragment_look(const QFont& font);
    bool fragment_look() const { return fragment_look_; }
    void set_highlighted_matches(std::vector<editor::Range> matches, std::optional<size_t> current = std::nullopt);
    void set_marked_line(int line);
    int marked_line() const;
    bool has_selection() const;
    uint32_t line_count() const;
    void prompt_goto_line();
    void toggle_fold_at_caret();
    void goto_matching_bracket();
    void expand_selection_semantic();
    void shrink_selection_semantic();
    void select_line();

    // Recovery (editor_widget_recovery.cpp) -------------------------------------------

    // Context kept around each captured hunk, and the most changed bytes a
    // capture holds (beyond it the capture says there is nothing to keep).
    static constexpr uint64_t kRecoveryContext = 64;
    static constexpr uint64_t kRecoveryCapBytes = uint64_t{64} << 20;
    static constexpr int kRestoreBaseWaitMs = 2000;
    // Outcomes of restore_recovery.
    static constexpr int kRestored = 0;
    static constexpr int kRestoreConflict = 1;
    static constexpr int kRestoreNotApplicable = 2;
    static constexpr int kRestoreBaseMissing = 3;
    static constexpr int kRestoreFileMissing = 4;
    static constexpr int kRestoreFailed = 5;

    // The changes that wait for the user's answer on the recovery banner.
    struct PendingRecovery {
        std::vector<editor::patch::Hunk> hunks;
        std::optional<editor::EolKind> eol;
        std::optional<editor::encoding::TextEncoding> encoding;
        QString name;
    };

    bool can_recover() const override;
    RecoveryCapture capture_recovery() const override;
    RecoveryCapture capture_recovery_without_base() const override;
    void wait_for_recovery_base(int milliseconds) override;
    bool recovery_decision_pending() const override { return recovery_pending_; }
    RecoveryCapture capture(bool with_base) const;
    int restore_recovery(const editor::recovery::Record& record,
                         std::optional<editor::encoding::TextEncoding> encoding);
    void begin_recovery(PendingRecovery pending);
    void end_recovery(bool discarded);
    int fail_recovery();
    void apply_hunks(const std::vector<editor::patch::Hunk>& hunks, const std::vector<uint64_t>& positions,
                     std::optional<editor::EolKind> eol, std::optional<editor::encoding::TextEncoding> encoding);
    std::optional<std::vector<uint64_t>> locate_pending();
    const PendingRecovery& pending_recovery() const { return pending_recovery_; }
    RecoveryBanner* recovery_banner() const { return recovery_banner_; }

    // Syntax spans and breakpoints -----------------------------------------------------

    void rebind_syntax_highlighter(editor::Document* document);
    void rebind_breakpoint_listener(editor::Document* document);
    const editor::BreakpointSet& breakpoints() const { return breakpoints_; }
    // 0: send a request only when its key changed; 1: always.
    void recompute_syntax_spans(int refresh_kind);
    // Lines kept around the view in a large document's requests, and the
    // margins that must hold for a window to be reused.
    static constexpr uint32_t kSyntaxWindowLines = 400;
    static constexpr uint32_t kSyntaxMarginLines = 100;
    const SyntaxHighlighter* syntax_highlighter() const { return highlighter_.get(); }
    const SyntaxWorker& syntax_worker() const { return syntax_worker_; }

    // Source-control gutter -------------------------------------------------------------

    void rebind_vcs(editor::Document* document);
    void recompute_vcs();
    bool goto_next_change(int direction);

    // In-document find (editor_widget_find*.cpp) ---------------------------------------

    static constexpr int kSearchRefreshMs = 160;
    // Lines searched above and below the visible ones in large documents.
    static constexpr uint32_t kViewMarginLines = 200;
    // ... and no more bytes than this before the first visible byte and
    // after the last (a line can be gigabytes long).
    static constexpr uint64_t kViewMarginBytes = uint64_t{1} << 20;
    // The windowed search of large documents: windows double from the first
    // to the largest size; it gives up after the budget without a match.
    static constexpr uint64_t kFirstWindowBytes = uint64_t{64} << 10;
    static constexpr uint64_t kLargestWindowBytes = uint64_t{1} << 20;
    static constexpr uint64_t kScanBudgetBytes = uint64_t{8} << 20;

    void show_find_bar();
    void show_replace_bar();
    void hide_find_bar();
    // Open the bar when it is hidden, else step forward / backward.
    void find_next();
    void find_prev();
    void rebind_find_listener(editor::Document* document);
    void schedule_search_refresh();
    // Rebuilds the match list; `full` makes a large document's literal
    // search cover the whole document instead of the lines near the view.
    void perform_search(bool full);
    void update_find_status();
    void push_search_highlight();
    // The bytes searched near the view in large documents.
    editor::Range viewport_scan_range() const;
    void navigate_big_literal(int direction, const std::string& needle, const editor::SearchOptions& options);
    // The nearest match from `from` forward (or backward) within the scan
    // budget, found on growing windows.
    std::optional<editor::Range> find_near(const std::string& needle, const editor::SearchOptions& options,
                                           uint64_t from, bool forward) const;
    void update_insel_range();
    void shift_insel_for_change(const editor::Document::Change& change);

    const std::vector<editor::Range>& search_matches() const { return matches_; }
    std::optional<size_t> current_match() const { return current_match_; }
    bool search_capped() const { return search_capped_; }
    bool search_complete() const { return search_complete_; }
    const std::optional<editor::Range>& insel_range() const { return insel_range_; }

    // Word occurrences (editor_widget_occurrences.cpp) ------------------------------------

    static constexpr int kWordHighlightMs = 200;
    static constexpr uint32_t kCaretMarginLines = 200;
    static constexpr uint64_t kSmallestStepBytes = 4096;

    void schedule_word_highlight_recompute();
    void recompute_word_occurrences();
    void next_word_occurrence();
    void prev_word_occurrence();
    uint64_t viewport_byte_span() const;
    void jump_to_occurrence(const editor::Range& range);

    // Previews ---------------------------------------------------------------------------

    void toggle_preview();
    bool preview_active() const { return preview_active_; }
    // The preview's block editor is open.
    bool block_editor_open() const { return block_editor_open_; }
    // Interim stand-in (replaced by the editor-tab work): the preview's
    // edit-begin and edit-end, told to the window by previewModeChanged.
    void set_block_edit_open(bool open) {
        block_editor_open_ = open;
        emit previewModeChanged(preview_active_);
    }
    // Prints the Markdown preview to `path` and calls `done` with the
    // outcome later; false, without calling `done`, when no preview page or
    // PDF-capable provider exists. Interim stand-in (replaced by the
    // previews work): there is no preview page yet, so it always answers false.
    bool export_preview_pdf(const QString& path, std::function<void(bool)> done);
    bool is_markdown() const;
    bool is_html() const;
    void reset_preview_to_source();
    void render_preview_now();

    // Language server ---------------------------------------------------------------------

    void set_diagnostics(std::vector<EditorDiagnostic> diagnostics);
    const std::vector<EditorDiagnostic>& diagnostics() const { return diagnostics_; }
    // Announces the whole document again (an open notice).
    void resync_lsp();
    // Restarts the change-sync timer.
    void schedule_lsp_sync();

public slots:
    void stage_open_hunk();

signals:
    void previewModeChanged(bool active);
    void indexFinalized();
    void scrolledByUser();
    void fileDropped(const QString& path);
    void cursorPositionChanged(int line, int col);
    void branchChanged(const QString& branch);
    void sourceControlChanged(const QString& absPath);
    void statusMessage(const QString& text);
    void externalChangeDetected();
    void externalFileDeleted();
    void lspSync(int kind, const QString& path, const QString& text);
    void openBesideRequested(const QString& text, const QString& title);
    void recoveryDiscarded();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The pieces of construction, in their order.
    void build_view_and_stack();
    void build_layout();
    void wire_banners();
    void wire_recovery_banner();
    void bind_initial_document();
    void wire_controller_and_settings();
    void apply_editor_settings(bool with_tab_width);
    void wire_view_and_find();

    // Loading.
    int load_file_unguarded(const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> encoding);
    std::unique_ptr<editor::Document> read_with_plugin(const std::filesystem::path& path, const std::string& extension,
                                                       std::optional<editor::encoding::TextEncoding> request,
                                                       int* status);
    std::unique_ptr<editor::Document> read_with_engine(const std::filesystem::path& path,
                                                       std::optional<editor::encoding::TextEncoding> request,
                                                       int* status);
    void install_document(std::unique_ptr<editor::Document> document, bool engine_load, const QString& previous_path,
                          bool same_file, std::optional<editor::encoding::TextEncoding> request,
                          bool reshow_preview);
    bool soft_wrap_allowed() const;

    // Language server: whether the document's text may be built for it.
    bool lsp_takes_text() const;
    QString lsp_text() const;
    void run_lsp_change_sync();

    // Saving.
    bool save_as_unguarded(const std::filesystem::path& target);
    bool resolve_unmappable();
    bool confirm_read_only_target(const std::filesystem::path& target);
    void after_save(const std::filesystem::path& target, bool renamed);

    // The file on disk.
    QString banner_name() const;
    void note_load_result(const std::filesystem::path& path, int result);
    bool mapped_file_changed(const DiskStamp& now) const;
    void freeze_for_disk_change();
    void end_disk_freeze();
    void on_watched_folder_changed();

    // Navigation.
    void collapse_primary_at(uint64_t offset);

    // View reactions.
    void on_index_finalized();
    void on_syntax_ready(const SyntaxWorker::Result& result);
    void clear_syntax_request();
    std::pair<uint64_t, uint64_t> syntax_line_window(uint64_t budget);
    void on_selection_chains_requested(quint64 serial, const std::vector<size_t>& points, size_t max_depth);
    void on_chains_ready(const SyntaxWorker::ChainResult& result);
    void on_breakpoint_toggle(quint32 line);
    void push_breakpoints();
    void on_gutter_diff_hovered(int line, const QRect& rect);
    void on_gutter_diff_hover_left();
    void on_gutter_diff_clicked(int line, const QRect& rect);
    void close_peek();
    // In-document find.
    void subscribe_find_listener(editor::Document& document);
    // Runs a pending refresh at once: steps and replaces never work on a
    // list older than the last edit or needle change.
    void flush_search_refresh();
    void clear_search_results();
    editor::SearchOptions find_options() const;
    void handle_find_requested(int direction);
    void handle_replace_requested(const QString& needle, const QString& replacement, bool case_sensitive,
                                  bool whole_word);
    void handle_replace_all(const QString& needle, const QString& replacement, bool case_sensitive, bool whole_word);
    void refresh_preview_for_appearance();
    void emit_cursor_position();

    // Members, in declaration order (teardown releases them in reverse).
    editor::PluginManager& plugins_;
    std::unique_ptr<editor::Document> document_;
    editor::SidecarKey sidecar_key_{};

    // Loading and the file on disk.
    std::optional<editor::encoding::TextEncoding> forced_encoding_;
    std::optional<editor::recovery::Fingerprint> base_;
    uint64_t expected_size_ = 0;
    int64_t expected_mtime_ms_ = 0;
    bool base_pending_ = false;
    uint64_t base_generation_ = 0;
    FingerprintJob fingerprint_job_;
    QFuture<std::optional<editor::recovery::Fingerprint>> base_job_;
    std::shared_ptr<BaseJobLatch> base_latch_;  // opened when base_job_ ends
    std::optional<std::filesystem::path> failed_load_path_;
    std::string failed_load_reason_;
    DiskStamp disk_stamp_;
    DiskStamp mapped_stamp_;  // the mapped file when the text was loaded; invalid when not mapped
    QFileSystemWatcher* watcher_ = nullptr;
    bool watching_folder_ = false;  // the file is missing: its folder is watched
    bool frozen_ = false;
    bool user_read_only_ = false;
    std::unique_ptr<editor::Document> frozen_placeholder_;

    // Saving.
    bool last_save_cancelled_ = false;
    UnmappableQuestion unmappable_question_;
    OverwriteQuestion overwrite_question_;

    // Recovery.
    PendingRecovery pending_recovery_;
    bool recovery_pending_ = false;
    bool read_only_before_recovery_ = false;
    // A capture was refused for its size; the tab said so once.
    mutable bool recovery_too_large_told_ = false;
    RecoveryBanner* recovery_banner_ = nullptr;
    BigFileBanner* big_file_banner_ = nullptr;
    ExternalChangeBanner* external_banner_ = nullptr;

    TextView* view_ = nullptr;
    bool fragment_look_ = false;
    QStackedWidget* stack_ = nullptr;
    MarkdownPreview* plain_preview_ = nullptr;
    WebPreviewHost* previews_ = nullptr;
    std::unique_ptr<QWidget> web_page_;
    bool preview_active_ = false;
    bool block_editor_open_ = false;
    bool preview_render_deferred_ = false;
    editor::Document::Subscription preview_subscription_;

    std::unique_ptr<EditController> controller_;
    BackgroundScheduler scheduler_;

    // Syntax.
    std::shared_ptr<SyntaxHighlighter> highlighter_;
    uint64_t syntax_generation_ = 0;
    // What the last syntax request covered.
    struct SyntaxKey {
        const editor::Document* document = nullptr;
        const SyntaxHighlighter* highlighter = nullptr;
        uint64_t text_version = 0;
        uint64_t begin = 0;
        uint64_t end = 0;
        bool want_folds = false;
        bool operator==(const SyntaxKey&) const = default;
    };
    std::optional<SyntaxKey> syntax_key_;
    // The line window of a large document's requests, kept while the view
    // stays inside its margins.
    std::optional<std::pair<uint32_t, uint32_t>> syntax_window_;
    bool syntax_retry_done_ = false;
    SyntaxWorker syntax_worker_;
    editor::Document::Subscription syntax_subscription_;

    // Source control and the change peek.
    editor::Document::Subscription vcs_subscription_;
    QTimer* vcs_timer_ = nullptr;
    QString branch_;
    QPointer<QWidget> peek_;
    QTimer* hover_timer_ = nullptr;
    std::optional<std::string> open_hunk_base_;
    int hovered_line_ = -1;
    QRect hovered_rect_;

    uint64_t undo_group_ = 1;
    editor::BreakpointSet breakpoints_;
    editor::Document::Subscription breakpoint_subscription_;
    std::vector<EditorDiagnostic> diagnostics_;

    // Language server.
    QTimer* lsp_timer_ = nullptr;
    LspWanted lsp_wanted_;

    // Find.
    FindBar* find_bar_ = nullptr;
    editor::Document::Subscription find_subscription_;
    std::vector<editor::Range> matches_;
    std::optional<size_t> current_match_;
    bool search_capped_ = false;
    bool search_complete_ = false;
    QTimer* search_timer_ = nullptr;
    std::optional<editor::Range> insel_range_;
    bool find_batch_edit_ = false;  // a Replace All under way: one refresh after it

    // Word occurrences.
    QTimer* word_timer_ = nullptr;
};

}  // namespace zun_app
