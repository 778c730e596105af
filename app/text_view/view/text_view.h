// The plain-text editing surface: a scroll area whose viewport shows one
// document as visual rows laid out by the view's own layout manager, with a
// gutter on the left, any number of carets, and decorations handed in from
// outside (syntax spans, folds, breakpoints, change markers, diagnostics,
// search matches, word occurrences, a marked line). The view follows the
// editor font, the theme and the editor settings, reacts to every kind of
// document change, keeps the carets in sight, and feeds the editor's
// background scheduler from what the viewport shows. GUI thread only.
//
// Its state is public: the editor tab, the painter and the input handlers
// read and set it as the members of one surface.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/text_view/editing/caret.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/measure/cell_snap_cache.h"
#include "app/text_view/background/layout_worker.h"
#include "app/text_view/background/line_index_worker.h"
#include "app/text_view/background/long_line_pass_worker.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/qt_width_measurer.h"
#include "app/text_view/background/row_count_worker.h"
#include "app/text_view/background/viewport_priority.h"
#include "app/text_view/view/visible_run.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/search/bracket_match.h"
#include "editor/document/document.h"
#include "editor/folding/fold_range.h"
#include "editor/folding/fold_source.h"
#include "editor/folding/fold_view.h"
#include "editor/layout/layout_manager.h"
#include "editor/buffer/range.h"

class QPainter;
class QTextLayout;
class QTimer;

namespace zun_app {

class BackgroundScheduler;
class EditController;
struct ThemeTokens;

class TextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // One change marker of the gutter. A kind-2 marker stands on the single
    // row of `first`; the others cover `first` to `first` + `count` - 1.
    struct DiffMarker {
        static constexpr uint32_t kAdded = 0;
        static constexpr uint32_t kModified = 1;
        static constexpr uint32_t kDeleted = 2;

        uint32_t kind = kAdded;
        uint32_t first = 0;
        uint32_t count = 0;

        friend bool operator==(const DiffMarker&, const DiffMarker&) = default;
    };

    // The shaped text of one document line and the stamps it was built with.
    struct PaintLayout {
        std::unique_ptr<QTextLayout> layout;  // null: drawn by the fallback painter
        uint64_t layout_generation = 0;
        uint64_t measurer_generation = 0;
        float wrap_width = 0;
        uint64_t indent_generation = 0;
        uint64_t spans_generation = 0;
        std::vector<uint64_t> row_ends;  // the engine's rows it follows (byte ends within the line)

        PaintLayout();
        ~PaintLayout();
        PaintLayout(PaintLayout&&) noexcept;
        PaintLayout& operator=(PaintLayout&&) noexcept;
    };

    // One formatted run of the input method's preedit text.
    struct PreeditRun {
        int start = 0;  // UTF-16 offset in preedit
        int length = 0;
        bool background = false;  // a background brush; otherwise underlined
    };

    // What the input method sees of the primary caret's line.
    struct SurroundingText {
        QString text;       // part of the primary caret's line, without its line break
        uint64_t base = 0;  // document offset of the first byte of `text`
        int cursor = 0;     // UTF-16 position of the primary head in `text`
        int anchor = 0;     // UTF-16 position of the primary anchor in `text`
    };

    // One selection chain per caret: (start, end) pairs, innermost first.
    using SelectionChains = std::vector<std::vector<std::pair<std::size_t, std::size_t>>>;

    // The fixed margins of the gutter, in pixels.
    static constexpr int kGutterLeftMargin = 8;
    static constexpr int kGutterRightMargin = 14;
    // The indentation width every fold query uses.
    static constexpr int kFoldIndentWidth = 4;

    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;

    // Binding and settings -------------------------------------------------------

    // Binds a document (null unbinds); the document must outlive the binding.
    void setDocument(editor::Document* document);
    void set_scheduler(BackgroundScheduler* attached);
    // Below 1 becomes 4.
    void set_tab_width(int width);
    void set_word_wrap(bool on);
    // Always relays out, also for the current mode.
    void set_wrap_indent_mode(editor::layout::WrapIndentMode mode);
    void set_font_override(const QFont& font);
    void apply_editor_font();
    void on_editor_settings_changed();
    void on_theme_changed();

    // Decorations, each replaced whole ------------------------------------------

    void set_syntax_spans(std::vector<EditorTokenSpan> spans);
    void set_structural_folds(std::vector<editor::FoldRange> ranges, uint64_t version);
    void clear_structural_folds();
    void set_breakpoint_lines(std::vector<uint32_t> lines);
    void set_diff_markers(std::vector<DiffMarker> markers);
    void set_diagnostics(std::vector<EditorDiagnostic> items);
    // The current match only when it is below the number of matches.
    void set_search_matches(std::vector<editor::Range> matches, std::optional<size_t> current = std::nullopt);
    void set_marked_line(int line);
    void set_theme_match_fills(bool on);
    void set_word_occurrences(std::vector<editor::Range> ranges);
    QColor match_fill(bool current) const;

    // Metrics and geometry -----------------------------------------------------------

    // Recomputes number_digits and gutter_width; true when the width changed.
    bool recompute_gutter_metrics();
    // The width handed to the layout manager: with wrap on as if the vertical
    // scroll bar were always shown, so the bar never changes the wrap.
    int wrap_layout_width() const;
    int text_area_width() const;
    bool folding_active() const;
    int breakpoint_col_width() const;
    int fold_marker_width() const;
    int diff_gutter_x0() const;
    // The first row of `line` across the whole viewport width.
    QRect diff_row_rect(int line) const;
    // Emits gutterDiffClicked for a click on a change marker; true when it did.
    bool try_emit_gutter_click(const QPoint& pos);
    // A press in the gutter, dispatched by column; false when `pos` (in
    // viewport coordinates) is not in the gutter.
    bool handle_gutter_press(const QPoint& pos);

    // Scrolling and refresh ----------------------------------------------------------

    void ensure_visible(const Caret& caret);
    void after_user_action(bool reveal);

    // Navigation, bookmarks and column helpers ------------------------------------------

    // To the start of 1-based line `n`, clamped to the document's lines.
    void jump_to_line_number(int n);
    // Asks for a line number in a modal dialog and jumps there.
    void prompt_jump_to_line();
    // The dialog's upper bound for a document of `lines` lines.
    static int jump_dialog_maximum(uint32_t lines);
    // Arms the reveal of the document end while rows are still being
    // counted; gives the new flag.
    bool arm_end_reveal();
    // Bookmarks are plain line numbers; edits do not move them.
    void toggle_bookmark_on_primary_line();
    // Next for 1 or more, previous otherwise, wrapping around.
    void jump_to_bookmark(int direction);
    // Every non-empty selection, joined by line breaks.
    void copy_selection_to_clipboard();
    // Columns are UTF-16 units of `line`, measured in the view's font.
    int pixel_x_at_col(const QString& line, int col) const;
    int col_at_pixel_x(const QString& line, int x) const;
    static QString expand_line(std::string_view utf8_line, int tab);

    // Folds ----------------------------------------------------------------------------

    editor::FoldView current_fold_view();
    void remap_collapsed_for_change(const editor::Document::Change& change);
    bool auto_expand_caret();
    void push_fold_view_to_layout();
    void toggle_fold_for_header(uint32_t line, bool from_gutter);
    void toggle_fold_at_caret();

    // Caret movement and semantic selection ------------------------------------------

    // The document offset under a viewport point.
    uint64_t position_at(const QPoint& point) const;
    // The visual row under viewport y (the top row while rows have no height);
    // may lie outside [0, total rows).
    int64_t row_at_y(int y) const;
    // The end affinity for a caret placed at `pos` by a click at `point`:
    // 1 when the click lay past the end of a row its line continues below.
    uint32_t click_affinity(const QPoint& point, uint64_t pos) const;
    // Visual (wrapped-row) moves of the primary caret.
    void move_caret_visual(int delta, bool extend);
    void move_caret_visual_home_end(bool end, bool extend);
    void select_line();
    void expand_selection_semantic();
    void shrink_selection_semantic();
    bool apply_semantic_steps(int n);
    void request_selection_chains();
    void apply_selection_chains(uint64_t serial, const SelectionChains& chains, const std::vector<std::size_t>& points);

    // Row text -------------------------------------------------------------------------

    // The line's current paint layout, rebuilt when stale; null for the
    // fallback painter, without a document or without a layout manager.
    QTextLayout* ensure_paint_layout(uint32_t line);
    // With `row_ends` (the byte ends of the engine's rows of the line) the
    // layout's lines cover exactly those rows, as far as Qt can be made to;
    // without them Qt wraps at `wrap_width` itself.
    std::unique_ptr<QTextLayout> build_paint_layout(std::string_view text, const std::vector<EditorTokenSpan>* bucket,
                                                    float wrap_width, const std::vector<uint64_t>& row_ends = {});
    void draw_row_text(QPainter& painter, const editor::layout::RowRef& row, const std::vector<EditorTokenSpan>* bucket,
                       int y, int x_origin, int horizontal_scroll);
    // Starts the background pass of a long line in view that has none.
    void kick_long_line_pass();
    // The horizontal scroll bar's maximum with wrap off.
    int horizontal_range_end() const;
    void draw_row_text_fallback(QPainter& painter, const editor::layout::RowRef& row,
                                const std::vector<EditorTokenSpan>* bucket, int y, int x_origin, int horizontal_scroll);

    // Painting -------------------------------------------------------------------------

    // Where a caret is drawn: (visual row, x in viewport pixels); nothing
    // without a layout or when the caret's line is hidden by a fold.
    std::optional<std::pair<int, int>> caret_spot(const Caret& caret, const editor::FoldView& folds) const;
    void draw_preedit(QPainter& painter, int x, int y, const ThemeTokens& tokens);
    // Invalid for severities other than 0 and 1.
    static QColor diagnostic_color(uint32_t severity);
    static QColor diff_marker_color(uint32_t kind, const ThemeTokens& tokens);
    // The (opening, closing) offsets of the bracket pair at the primary caret.
    std::optional<std::pair<uint64_t, uint64_t>> bracket_match_at_caret() const;
    void goto_matching_bracket();

    // Input ----------------------------------------------------------------------------

    SurroundingText surrounding_text() const;
    // Width in pixels of the first `n` UTF-16 units of the preedit text.
    int preedit_width(int n) const;
    void update_cursor_shape(const QPoint& point);
    // The word around an offset, within its line.
    std::optional<editor::Range> word_range_at(uint64_t offset) const;
    // The primary head to `pos` (anchor kept, hints and affinity reset); the
    // other carets with that head go.
    void extend_primary_to(uint64_t pos);

    // Background work -----------------------------------------------------------------

    ViewportSnapshot current_viewport_snapshot() const;
    bool rowcount_sweep_applicable() const;
    void enqueue_layout_around_viewport();
    void enqueue_layout_for_range(uint32_t first_line, uint32_t end_line, PriorityBand band, uint32_t priority_line);
    void kick_rowcount_sweep(bool restart);
    void pump_rowcount_sweep();
    void pump_rowcount_viewport(const ViewportSnapshot& snapshot);
    void pump_prefetch(const ViewportSnapshot& snapshot);
    // The number of lines requested; -1 when the first line is too long to
    // be copied for a request.
    int enqueue_rowcount_range(uint32_t first_line, uint32_t end_line, PriorityBand band, bool viewport,
                               uint32_t priority_line);
    void start_line_index_job(uint64_t centre_block);
    void recompute_scrollbars();
    // Drops the selection chains of the carets and marks an outstanding
    // chain request as stale.
    void drop_selection_chains();

    // The carets and the edit controller ---------------------------------------------

    CaretSet carets;
    bool caret_visible = true;
    QTimer* blink_timer = nullptr;           // absent when the cursor does not flash
    EditController* controller = nullptr;  // stored by the editor tab

    // Document binding
    editor::Document* doc = nullptr;
    editor::Document::Subscription subscription;

    // Metrics, in pixels unless said otherwise
    int row_height = 1;
    int char_width = 0;  // advance of a space; the unit of the gutter's columns
    int ascent = 0;
    int tab_width = 4;  // columns
    int widest_row = 0;
    int caret_width = 2;  // "settings/editor/caretWidth" as the last frame read it
    int gutter_width = 0;
    int number_digits = 0;

    // Display options
    bool word_wrap = false;
    editor::layout::WrapIndentMode wrap_indent_mode = editor::layout::WrapIndentMode::None;
    bool ligatures = true;
    bool cell_grid = true;
    std::optional<QFont> font_override;
    bool theme_match_fills = false;
    // "settings/editor/lineNumbers" and "settings/editor/foldMarkers", read
    // when the editor settings change: the gutter is measured after every
    // edit, and the settings store reads its file on every call.
    bool line_numbers_on = true;
    bool fold_markers_on = true;

    // Layout and measuring
    CellSnapCache cell_snap;
    std::unique_ptr<QtWidthMeasurer> measurer;
    QtGraphemeSegmenter segmenter;
    std::unique_ptr<editor::layout::LayoutManager> layout;
    std::unordered_map<uint32_t, PaintLayout> paint_layouts;
    uint64_t spans_generation = 0;

    // Decorations
    std::vector<std::vector<EditorTokenSpan>> line_spans;  // starts relative to their line
    uint32_t spans_first_line = 0;
    std::vector<editor::InertRange> bracket_inert;  // comment and string spans
    editor::Range span_window;                      // the bytes of the bucketed lines
    std::vector<uint32_t> breakpoints;
    std::vector<DiffMarker> diff_markers;
    int hovered_diff = -1;
    std::vector<EditorDiagnostic> diagnostics;
    std::vector<uint32_t> bookmarks;
    std::vector<editor::Range> search_matches;
    std::optional<size_t> current_match;
    int marked_line = -1;
    std::vector<editor::Range> word_occurrences;

    // Folding
    std::vector<editor::FoldRange> collapsed;
    bool collapsed_dirty = true;
    editor::FoldSource structural_folds;
    bool folds_stale = false;
    uint64_t edit_version = 0;  // text changes so far; tags the tab's syntax requests

    // Semantic selection requests
    int pending_semantic_steps = 0;
    uint64_t chain_request_serial = 0;
    uint64_t chain_answered_serial = 0;
    bool semantic_step_active = false;
    bool chain_request_stale = false;

    // Background work
    BackgroundScheduler* scheduler = nullptr;  // not owned
    LayoutWorker layout_worker;
    LineIndexWorker index_worker;
    RowCountWorker rowcount_worker;
    LongLinePassWorker long_pass_worker;
    bool long_pass_connected = false;
    bool long_pass_running = false;  // a pass of long_pass_line at long_pass_stamps
    uint32_t long_pass_line = 0;
    editor::layout::LayoutStamps long_pass_stamps;
    bool index_connected = false;
    bool rowcount_connected = false;
    bool layout_due = false;
    bool index_building = false;  // the bound document's line index is still being built
    uint32_t sweep_counted = 0;
    uint64_t sweep_epoch = 0;
    bool jump_reveal_pending = false;
    uint32_t jump_reveal_line = 0;
    bool end_reveal_pending = false;
    ViewportSnapshot last_viewport;

    // Input
    QString preedit;
    int preedit_cursor = 0;
    std::vector<PreeditRun> preedit_runs;
    bool mouse_selecting = false;
    int click_count = 0;
    QPoint last_click_pos;
    int64_t last_click_ms = 0;
    bool cursor_is_arrow = false;  // the viewport's cursor shape of the moment

signals:
    void fileDropped(const QString& path);
    void viewportScrolled();
    void caretMoved();
    void selectionChainsRequested(quint64 serial, const std::vector<size_t>& points, size_t max_depth);
    void breakpointToggleRequested(quint32 line);
    void gutterDiffHovered(int line, const QRect& rowRect);
    void gutterDiffHoverLeft();
    void gutterDiffClicked(int line, const QRect& rowRect);
    void index_finalized();
    // The background pass over a very long line in view has reached
    // `reached` of its `length` bytes.
    void longLinePassProgress(quint32 line, quint64 reached, quint64 length);

public slots:
    void after_edit_refresh();
    void scroll_to_primary();
    void scroll_line_to_top_offset(uint32_t line, int rows_above);
    uint32_t first_visible_line() const;
    int visible_line_count() const;
    zun_app::VisibleRun visible_anchor() const;
    void on_blink_tick();
    void on_viewport_tick();
    void on_layout_ready(const zun_app::LayoutWorker::Result& result);
    void on_index_block(const zun_app::LineIndexWorker::Result& result);
    void on_rowcount_ready(const zun_app::RowCountWorker::Result& result);
    void on_long_line_pass(const zun_app::LongLinePassWorker::Progress& progress);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void on_document_change(const editor::Document::Change& change);
    // Hands the current wrap width to the layout manager.
    void relayout_width();
    void request_tick();
    // Kicks the row-count sweep once after the edits of one command.
    void schedule_sweep_kick(bool restart);
    void rebuild_bracket_inert();
    void drop_paint_layouts();
    // The line the syntax spans and folds are measured by.
    uint32_t line_of(uint64_t offset) const;
    uint32_t line_count() const;
    // The stamps and settings every row-count and layout request carries.
    WrapRequestFields wrap_request(uint32_t first_line, PriorityBand band, uint32_t priority_line,
                                   std::vector<std::string> texts) const;
    void finish_line_index();

    bool sweep_kick_due = false;
    bool sweep_restart_due = false;
    QMetaObject::Connection tick_connection;
};

// The line itself when a change marker covers it, else -1: a kind-2 marker
// covers only its first line, the others `first` to `first` + `count` - 1.
int gutter_diff_hit(int line, const std::vector<TextView::DiffMarker>& markers);

}  // namespace zun_app
