// The text editor tab: the document tab that shows one plain-text document of
// the engine. It owns the document and everything built around it: the text
// view and its edit commands, a background scheduler of its own, the find
// bar, the recovery, external-change and big-file banners, the
// source/preview stack, and the parts that do the tab's work, each an object
// with its own state: loading (TabLoader), the base fingerprint
// (TabBaseFingerprint), the file on disk (TabDiskWatch), saving (TabSaver),
// crash recovery (TabRecovery), syntax spans and selection chains
// (TabSyntax), the Markdown and HTML previews (TabPreview), in-document find
// (TabFind), word occurrences (TabWordOccurrences), navigation
// (TabNavigation), the language server (TabLsp) and source control (TabVcs:
// the change gutter, the peek, change navigation). The members below keep
// the names the window calls and hand the work to those parts. GUI thread
// only.
#pragma once

#include <QFont>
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

#include "app/editor_tab/editor/tab_base_fingerprint.h"
#include "app/editor_tab/editor/tab_disk_watch.h"
#include "app/editor_tab/editor/tab_find.h"
#include "app/editor_tab/editor/tab_loader.h"
#include "app/editor_tab/editor/tab_lsp.h"
#include "app/editor_tab/editor/tab_navigation.h"
#include "app/editor_tab/editor/tab_preview.h"
#include "app/editor_tab/editor/tab_recovery.h"
#include "app/editor_tab/editor/tab_saver.h"
#include "app/editor_tab/editor/tab_syntax.h"
#include "app/editor_tab/editor/tab_unwritable_check.h"
#include "app/editor_tab/editor/tab_vcs.h"
#include "app/editor_tab/editor/tab_word_occurrences.h"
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
    using LspWanted = TabLsp::Wanted;
    // The background job of the base fingerprint; tests replace it.
    using FingerprintJob = TabBaseFingerprint::Job;
    // The modal questions of saving, replaced by tests. The unmappable one
    // gets the box's text and answers kSaveAsUtf8, kGoToCharacter or
    // kCancelSave; the overwrite one gets its text and answers true for
    // Overwrite.
    using UnmappableQuestion = TabSaver::UnmappableQuestion;
    using OverwriteQuestion = TabSaver::OverwriteQuestion;

    // The file as the tab last read or wrote it.
    using DiskStamp = zun_app::DiskStamp;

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
    int load_file(const std::filesystem::path& path, std::optional<editor::encoding::TextEncoding> encoding) {
        return loader_.load_file(path, encoding);
    }
    // True when the load without an encoding returned kLoaded.
    bool load_file(const std::filesystem::path& path);
    // Empties the current document in `encoding` and marks it clean; the
    // path stays.
    void start_new_document(editor::encoding::TextEncoding encoding);

    // Starts (or restarts) the background fingerprint of the file the
    // document was loaded from or saved to; older jobs' results are dropped.
    void capture_base_fingerprint() { base_.capture(document_.get()); }
    // Applies a fingerprint job's result: the base when it still matches the
    // file's stamp taken at the job's start, else none.
    void take_base(std::optional<editor::recovery::Fingerprint> result) { base_.take(std::move(result)); }

    // Read-outs -------------------------------------------------------------------

    editor::Document* document() const { return document_.get(); }
    TextView* view() const { return view_; }
    EditController* edit_controller() const { return controller_.get(); }
    // The find bar, built (hidden) by the first call when find has not opened yet.
    FindBar* find_bar() { return find_.built_bar(); }
    const std::optional<editor::recovery::Fingerprint>& base() const { return base_.base(); }
    bool base_pending() const { return base_.pending(); }
    const std::optional<editor::encoding::TextEncoding>& forced_encoding() const {
        return loader_.forced_encoding();
    }
    const editor::SidecarKey& sidecar_key() const { return loader_.sidecar_key(); }
    editor::encoding::TextEncoding current_encoding() const;
    editor::EolKind current_eol() const;

    // Wiring by the window ---------------------------------------------------------

    void set_lsp_wanted(LspWanted wanted) { lsp_.set_wanted(std::move(wanted)); }
    void set_fingerprint_job(FingerprintJob job) { base_.set_job(std::move(job)); }
    void set_unmappable_question(UnmappableQuestion ask) { saver_.set_unmappable_question(std::move(ask)); }
    void set_overwrite_question(OverwriteQuestion ask) { saver_.set_overwrite_question(std::move(ask)); }
    // Runs once per load just before the new document is installed; a throw
    // from it ends the load like any exception of the load (tests use it).
    void set_load_probe(std::function<void()> probe) { loader_.set_probe(std::move(probe)); }

    // Document tab ----------------------------------------------------------------

    bool is_dirty() const override;
    bool is_read_only() const override;
    bool path_empty() const override;
    std::filesystem::path current_path() const override;
    bool save() override;
    bool save_as(const std::filesystem::path& target) override { return saver_.save_as(target); }
    bool last_save_cancelled() const override { return saver_.last_cancelled(); }
    bool last_save_failed_writing() const override { return saver_.last_failed_writing(); }
    // Saves to the tab's file without asking anything; where a question
    // would be needed nothing is written and `why_not` says why.
    bool save_unasked(QString* why_not) { return saver_.save_unasked(why_not); }
    // The same without waiting: true when the save started (or ended at
    // once); `done` hears the outcome later, on this thread, unless the tab
    // is gone by then. False when nothing was written; `why_not` says why.
    bool start_save_unasked(TabSaver::SaveDone done, QString* why_not) {
        return saver_.start_save_unasked(std::move(done), why_not);
    }
    // A save writes on its worker: the tab takes no edits meanwhile.
    bool save_in_flight() const { return saver_.in_flight(); }
    // Returns once no save is in flight; the status bar shows its progress.
    void wait_for_save() { saver_.wait_idle(); }
    // The first character the document's encoding cannot write, read from
    // the pieces edited since the last answer.
    std::optional<editor::encoding::Unmappable> first_unwritable();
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
    // For a text that keeps its file's own line breaks, every break in the
    // text is rewritten as `kind`, as one undoable step.
    void set_eol(editor::EolKind kind);
    // The next loads keep the file's own line breaks and its saves convert
    // none (a file opened as text in spite of looking binary).
    void keep_line_breaks() { loader_.keep_line_breaks(); }
    // The text holds its file's own line breaks, saved as they stand (such
    // a file, or one whose endings are mixed).
    bool line_breaks_kept() const { return loader_.line_breaks_kept(); }
    // The file had line endings of more than one kind when loaded.
    bool eol_mixed() const { return loader_.eol_mixed(); }
    void set_encoding(editor::encoding::TextEncoding encoding);
    bool can_convert_encoding() const;
    // The question when a character cannot be written in the document's
    // encoding: kSaveAsUtf8, kGoToCharacter or kCancelSave.
    int ask_unmappable(const editor::encoding::Unmappable& position) { return saver_.ask_unmappable(position); }
    // The last load_file of a path failed; saving over that path is refused
    // until a load succeeds.
    bool last_load_failed() const { return loader_.failed_path().has_value(); }

    // The file on disk ---------------------------------------------------------------

    // Records the size, modification time and identity of current_path().
    void capture_disk_stamp() { disk_.capture_stamp(); }
    // (Re)starts watching current_path(), or its folder while it is missing.
    void arm_file_watcher() { disk_.arm_watcher(); }
    // A notification of the watcher; the tab looks at its own path.
    void on_file_changed(const QString& path);
    // The external-change banner waits for an answer.
    bool external_change_pending() const;
    // The mapped file under the text was changed in place or cut: the tab is
    // read-only, shows none of the mapping and offers only Reload.
    bool frozen_by_disk_change() const { return disk_.frozen(); }
    const DiskStamp& disk_stamp() const { return disk_.stamp(); }
    QFileSystemWatcher* file_watcher() const { return disk_.watcher(); }
    void refresh_big_file_banner();

    // Navigation and view ------------------------------------------------------------

    // One-based line and code-point column of the primary caret; (1, 1)
    // without a view.
    std::pair<int, int> cursor_line_col() const { return navigation_.cursor_line_col(); }
    // The source-control branch of the file; empty until a provider reports one.
    const QString& branch() const { return vcs_.branch(); }
    // Collapse the primary caret at the start of a zero-based line (clamped
    // to the last line) and scroll to it.
    void jump_to_line(uint32_t line) { navigation_.jump_to_line(line); }
    // The same at a byte offset, clamped to the text and moved back to the
    // start of a UTF-8 sequence or of a CR LF pair.
    void reveal_offset(uint64_t offset) { navigation_.reveal_offset(offset); }
    // The caret at a UTF-16 column of a line (clamped before its break), the
    // line shown `rows_above` rows below the top.
    void reveal_position(uint32_t line, int column, int rows_above) {
        navigation_.reveal_position(line, column, rows_above);
    }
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

    // Recovery (tab_recovery.cpp) ---------------------------------------------------------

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
    using PendingRecovery = TabRecovery::PendingRecovery;

    bool can_recover() const override { return recovery_.can_recover(); }
    RecoveryCapture capture_recovery() const override { return recovery_.capture(true); }
    RecoveryCapture capture_recovery_without_base() const override { return recovery_.capture(false); }
    void wait_for_recovery_base(int milliseconds) override { base_.wait(milliseconds); }
    bool recovery_decision_pending() const override { return recovery_.decision_pending(); }
    RecoveryCapture capture(bool with_base) const { return recovery_.capture(with_base); }
    int restore_recovery(const editor::recovery::Record& record,
                         std::optional<editor::encoding::TextEncoding> encoding) {
        return recovery_.restore(record, encoding);
    }
    void begin_recovery(PendingRecovery pending) { recovery_.begin(std::move(pending)); }
    void end_recovery(bool discarded) { recovery_.end(discarded); }
    int fail_recovery() { return recovery_.fail(); }
    void apply_hunks(const std::vector<editor::patch::Hunk>& hunks, const std::vector<uint64_t>& positions,
                     std::optional<editor::EolKind> eol, std::optional<editor::encoding::TextEncoding> encoding) {
        recovery_.apply_hunks(hunks, positions, eol, encoding);
    }
    std::optional<std::vector<uint64_t>> locate_pending() { return recovery_.locate_pending(); }
    const PendingRecovery& pending_recovery() const { return recovery_.pending_recovery(); }
    // Built on first use, as the external-change banner is.
    RecoveryBanner* recovery_banner() { return recovery_.banner(); }
    // Answers openBesideRequested: whether the new tab's record is on disk.
    // Until it is, this tab's record and the banner's choice stay.
    void note_beside_kept(bool kept) { recovery_.note_beside_kept(kept); }

    // Syntax spans and breakpoints -----------------------------------------------------

    void rebind_syntax_highlighter(editor::Document* document) { syntax_.rebind(document); }
    void rebind_breakpoint_listener(editor::Document* document);
    const editor::BreakpointSet& breakpoints() const { return breakpoints_; }
    // 0: send a request only when its key changed; 1: always.
    void recompute_syntax_spans(int refresh_kind) { syntax_.recompute(refresh_kind); }
    // Lines kept around the view in a large document's requests, and the
    // margins that must hold for a window to be reused.
    static constexpr uint32_t kSyntaxWindowLines = 400;
    static constexpr uint32_t kSyntaxMarginLines = 100;
    const SyntaxHighlighter* syntax_highlighter() const { return syntax_.highlighter(); }
    const SyntaxWorker& syntax_worker() const { return syntax_.worker(); }

    // Source-control gutter -------------------------------------------------------------

    void rebind_vcs(editor::Document* document) { vcs_.rebind(document); }
    // Restarts the 300 ms timer of the next gutter diff.
    void schedule_vcs_recompute() { vcs_.schedule(); }
    // A gutter diff now, or one more after the running one.
    void recompute_vcs() { vcs_.recompute(); }
    std::string vcs_text() const { return vcs_.text(); }
    void show_peek(int line, const QRect& marker, bool pinned) { vcs_.show_peek(line, marker, pinned); }
    void revert_open_hunk() { vcs_.revert_open_hunk(); }
    // Always true; `result` says where the caret went.
    bool goto_change(bool forward, ChangeNavResult& result) { return vcs_.goto_change(forward, result); }
    bool goto_next_change(ChangeNavResult& result) { return goto_change(true, result); }
    bool goto_prev_change(ChangeNavResult& result) { return goto_change(false, result); }
    const TabVcs& vcs() const { return vcs_; }

    // In-document find (tab_find*.cpp) -----------------------------------------------------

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

    void show_find_bar() { find_.show_bar(); }
    void show_replace_bar() { find_.show_replace_bar(); }
    void hide_find_bar() { find_.hide_bar(); }
    // Open the bar when it is hidden, else step forward / backward.
    void find_next() { find_.find_next(); }
    void find_prev() { find_.find_prev(); }
    void rebind_find_listener(editor::Document* document) { find_.rebind(document); }
    void schedule_search_refresh() { find_.schedule_refresh(); }
    // Rebuilds the match list; `full` makes a large document's literal
    // search cover the whole document instead of the lines near the view.
    void perform_search(bool full) { find_.perform_search(full); }
    void update_find_status() { find_.update_status(); }
    void push_search_highlight() { find_.push_highlight(); }
    // The bytes searched near the view in large documents.
    editor::Range viewport_scan_range() const { return find_.viewport_scan_range(); }
    void navigate_big_literal(int direction, const std::string& needle, const editor::SearchOptions& options) {
        find_.navigate_big_literal(direction, needle, options);
    }
    // The nearest match from `from` forward (or backward) within the scan
    // budget, found on growing windows.
    std::optional<editor::Range> find_near(const std::string& needle, const editor::SearchOptions& options,
                                           uint64_t from, bool forward) const {
        return find_.find_near(needle, options, from, forward);
    }
    void update_insel_range() { find_.update_insel_range(); }
    void shift_insel_for_change(const editor::Document::Change& change) { find_.shift_insel_for_change(change); }

    const std::vector<editor::Range>& search_matches() const { return find_.matches(); }
    std::optional<size_t> current_match() const { return find_.current_match(); }
    bool search_capped() const { return find_.capped(); }
    bool search_complete() const { return find_.complete(); }
    const std::optional<editor::Range>& insel_range() const { return find_.insel_range(); }

    // Word occurrences (tab_word_occurrences.cpp) -------------------------------------------

    static constexpr int kWordHighlightMs = 200;
    static constexpr uint32_t kCaretMarginLines = 200;
    static constexpr uint64_t kSmallestStepBytes = 4096;

    void schedule_word_highlight_recompute() { occurrences_.schedule(); }
    void recompute_word_occurrences() { occurrences_.recompute(); }
    void next_word_occurrence() { occurrences_.next(); }
    void prev_word_occurrence() { occurrences_.prev(); }
    uint64_t viewport_byte_span() const { return occurrences_.viewport_byte_span(); }
    void jump_to_occurrence(const editor::Range& range) { occurrences_.jump_to(range); }

    // Previews (tab_preview.cpp) ------------------------------------------------------------

    // Shows the Markdown or HTML preview in place of the text, or goes back.
    void toggle_preview() { preview_.toggle(); }
    bool preview_active() const { return preview_.active(); }
    // The preview's block editor is open; the window keeps Undo and Redo off
    // meanwhile.
    bool block_editor_open() const { return preview_.block_editor_open(); }
    // Prints the Markdown preview to `path` and calls `done` with the
    // outcome later; false, without calling `done`, when no preview page or
    // PDF-capable provider exists.
    bool export_preview_pdf(const QString& path, std::function<void(bool)> done) {
        return preview_.export_pdf(path, std::move(done));
    }
    bool is_markdown() const { return preview_.is_markdown(); }
    bool is_html() const { return preview_.is_html(); }
    // Leaves the preview without moving the focus.
    void reset_preview_to_source() { preview_.reset_to_source(); }
    // The Markdown page rendered from the document (the provider's page, or
    // the plain preview), and the HTML page (null when it cannot be shown).
    QWidget* markdown_preview_page() { return preview_.markdown_page(); }
    QWidget* html_viewer_page() { return preview_.html_page(); }
    void render_preview_now() { preview_.render_now(); }
    bool render_html_now() { return preview_.render_html_now(); }
    // An event of the Markdown page's block editor.
    void on_preview_edit_event(const PreviewEditEvent& event) { preview_.on_edit_event(event); }
    // Writes the block edit of lines [ls, le) of the last render.
    void apply_preview_edit(int ls, int le, const QString& text) { preview_.apply_edit(ls, le, text); }
    const TabPreview& preview() const { return preview_; }

    // Language server ---------------------------------------------------------------------

    void set_diagnostics(std::vector<EditorDiagnostic> diagnostics) { lsp_.set_diagnostics(std::move(diagnostics)); }
    const std::vector<EditorDiagnostic>& diagnostics() const { return lsp_.diagnostics(); }
    // Announces the whole document again (an open notice).
    void resync_lsp() { lsp_.resync(); }
    // Restarts the change-sync timer.
    void schedule_lsp_sync() { lsp_.schedule_sync(); }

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
    // A long save's progress ("Saving… 42 %"); empty once it ended.
    void saveProgress(const QString& text);
    void externalChangeDetected();
    void externalFileDeleted();
    void lspSync(int kind, const QString& path, const QString& text);
    void openBesideRequested(const QString& text, const QString& title);
    void recoveryDiscarded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The parts reach the document, the view, the controller, the scheduler
    // and one another through the tab; their state is their own.
    friend class TabBaseFingerprint;
    friend class TabDiskWatch;
    friend class TabFind;
    friend class TabLoader;
    friend class TabLsp;
    friend class TabNavigation;
    friend class TabPreview;
    friend class TabRecovery;
    friend class TabSaver;
    friend class TabSyntax;
    friend class TabVcs;
    friend class TabWordOccurrences;

    // The pieces of construction, in their order.
    void build_view_and_stack();
    void build_layout();
    void wire_banners();
    // The banners are built when they first have something to say (most
    // tabs never show one) and take their fixed place above the pages.
    ExternalChangeBanner* external_banner();
    void place_banner(QWidget* banner);
    void bind_initial_document();
    void wire_controller_and_settings();
    void apply_editor_settings(bool with_tab_width);
    void wire_view_and_find();

    // Installs a document the loader read in place of the current one.
    void install_document(std::unique_ptr<editor::Document> document, bool engine_load, const QString& previous_path,
                          bool reshow_preview);
    bool soft_wrap_allowed() const;
    // The file's name in banners and messages.
    QString banner_name() const;

    // View reactions.
    void on_index_finalized();
    void on_breakpoint_toggle(quint32 line);
    void push_breakpoints();
    void on_gutter_diff_hovered(int line, const QRect& rect);
    void on_gutter_diff_hover_left();
    void on_gutter_diff_clicked(int line, const QRect& rect);
    void close_peek();
    void refresh_preview_for_appearance();
    void emit_cursor_position();

    // Members, in declaration order (teardown releases them in reverse).
    editor::PluginManager& plugins_;
    std::unique_ptr<editor::Document> document_;
    bool user_read_only_ = false;  // the read-only state asked for, whatever freezes or recovery add
    // Undo keys of line-ending conversions of texts with their own breaks.
    static constexpr uint64_t kConvertEolGroup = uint64_t{1} << 62;
    uint64_t eol_conversions_ = 0;

    TabLoader loader_;
    TabBaseFingerprint base_;
    TabDiskWatch disk_;  // holds the stand-in document while frozen
    TabUnwritableCheck unwritable_;
    TabSaver saver_;
    TabRecovery recovery_;
    BigFileBanner* big_file_banner_ = nullptr;
    ExternalChangeBanner* external_banner_ = nullptr;

    TextView* view_ = nullptr;
    bool fragment_look_ = false;
    QStackedWidget* stack_ = nullptr;
    MarkdownPreview* plain_preview_ = nullptr;
    TabPreview preview_;

    std::unique_ptr<EditController> controller_;
    BackgroundScheduler scheduler_;
    TabSyntax syntax_;

    TabVcs vcs_;

    editor::BreakpointSet breakpoints_;
    editor::Document::Subscription breakpoint_subscription_;

    TabLsp lsp_;
    TabFind find_;
    TabWordOccurrences occurrences_;
    TabNavigation navigation_;
};

}  // namespace zun_app
