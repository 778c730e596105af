// The plain-text editing surface: a scroll area whose viewport shows one
// document as visual rows laid out by the view's own layout manager, with a
// gutter on the left, any number of carets, and decorations handed in from
// outside (syntax spans, folds, breakpoints, change markers, diagnostics,
// search matches, word occurrences, a marked line). The view follows the
// editor font, the theme and the editor settings, reacts to every kind of
// document change, keeps the carets in sight, and feeds the editor's
// background scheduler from what the viewport shows. GUI thread only.
//
// Its state is private and kept in groups, each written by its own type:
// the metrics and display options (ViewMetrics), the decorations
// (ViewDecorations), the folds (FoldState), the input (InputState: carets,
// preedit, clicks, selection-chain requests) and the background feed
// (FeedState and the workers). The painter reads a const frame built once
// per paint and draws rows with its own renderer. Callers use the member
// functions below; tests reach inside only through text_view_probe.h.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/text_view/background/layout_worker.h"
#include "app/text_view/background/line_index_worker.h"
#include "app/text_view/background/long_line_pass_worker.h"
#include "app/text_view/background/row_count_worker.h"
#include "app/text_view/background/viewport_priority.h"
#include "app/text_view/editing/caret.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/qt_width_measurer.h"
#include "app/text_view/view/paint/row_text_renderer.h"
#include "app/text_view/view/state/feed_state.h"
#include "app/text_view/view/state/fold_state.h"
#include "app/text_view/view/state/gutter_metrics.h"
#include "app/text_view/view/state/input_state.h"
#include "app/text_view/view/state/view_decorations.h"
#include "app/text_view/view/state/view_metrics.h"
#include "app/text_view/view/visible_run.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/buffer/range.h"
#include "editor/document/document.h"
#include "editor/folding/fold_range.h"
#include "editor/folding/fold_view.h"
#include "editor/layout/layout_manager.h"

class QTimer;

namespace zun_app {

class BackgroundScheduler;
class EditController;
struct PaintFrame;
struct ThemeTokens;

class TextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    using DiffMarker = zun_app::DiffMarker;
    using PreeditRun = zun_app::PreeditRun;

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
    static constexpr int kGutterLeftMargin = zun_app::kGutterLeftMargin;
    static constexpr int kGutterRightMargin = zun_app::kGutterRightMargin;
    // The indentation width every fold query uses.
    static constexpr int kFoldIndentWidth = FoldState::kIndentWidth;

    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;

    // Binding and settings -------------------------------------------------------

    // Binds a document (null unbinds); the document must outlive the binding.
    void setDocument(editor::Document* document);
    const editor::Document* document() const { return doc_; }
    void set_scheduler(BackgroundScheduler* attached);
    // Below 1 becomes 4.
    void set_tab_width(int width);
    void set_word_wrap(bool on);
    // Always relays out, also for the current mode.
    void set_wrap_indent_mode(editor::layout::WrapIndentMode mode);
    void set_font_override(const QFont& font);
    void on_editor_settings_changed();
    void on_theme_changed();

    // The carets and the edit controller ------------------------------------------

    // The first caret is the primary one.
    const CaretSet& carets() const { return input_.carets(); }
    // Replaces every caret (an empty list leaves one at 0); the first given
    // is the primary one. Nothing is refreshed: callers follow with
    // scroll_to_primary or after_user_action.
    void set_carets(std::vector<Caret> items);
    // The primary caret becomes a fresh caret spanning anchor to head; the
    // other carets with that head go.
    void set_primary_range(uint64_t anchor, uint64_t head);
    // One fresh caret at `offset`.
    void reset_carets_to(uint64_t offset);
    // An edit controller over this view's carets, bound to `document` and
    // installed as the view's controller; the caller owns it. The view drops
    // it by itself when it is destroyed.
    std::unique_ptr<EditController> make_controller(editor::Document* document, QObject* parent = nullptr);
    // The controller typing and editing keys go to; null for none. It must
    // work on this view's carets.
    void set_controller(EditController* controller);
    EditController* controller() const;

    // Decorations, each replaced whole ------------------------------------------

    void set_syntax_spans(std::vector<EditorTokenSpan> spans);
    // Ranges made for the text of edit_version() `version`.
    void set_structural_folds(std::vector<editor::FoldRange> ranges, uint64_t version);
    void clear_structural_folds();
    void set_breakpoint_lines(std::vector<uint32_t> lines);
    void set_diff_markers(std::vector<DiffMarker> markers);
    void set_diagnostics(std::vector<EditorDiagnostic> items);
    const std::vector<EditorDiagnostic>& diagnostics() const { return decorations_.diagnostics(); }
    // The current match only when it is below the number of matches.
    void set_search_matches(std::vector<editor::Range> matches, std::optional<size_t> current = std::nullopt);
    void set_marked_line(int line);
    int marked_line() const { return decorations_.marked_line(); }
    void set_theme_match_fills(bool on);
    void set_word_occurrences(std::vector<editor::Range> ranges);
    QColor match_fill(bool current) const { return decorations_.match_fill(current); }
    // Text changes so far: the tab tags its syntax requests with it.
    uint64_t edit_version() const { return folds_.edit_version(); }

    // Metrics and geometry -----------------------------------------------------------

    int row_height() const { return metrics_.row_height(); }
    int char_width() const { return metrics_.char_width(); }
    int ascent() const { return metrics_.ascent(); }
    int gutter_width() const { return metrics_.gutter_width(); }
    int tab_width() const { return metrics_.tab_width(); }
    bool word_wrap() const { return metrics_.word_wrap(); }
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

    // Scrolling and refresh ----------------------------------------------------------

    void ensure_visible(const Caret& caret);
    // After the user moved or edited: carets lit, folds around the primary
    // caret opened, `reveal` scrolls to it, the input method is told.
    void after_user_action(bool reveal);

    // Navigation, bookmarks and column helpers ------------------------------------------

    // To the start of 1-based line `n`, clamped to the document's lines.
    void jump_to_line_number(int n);
    // Asks for a line number in a modal dialog and jumps there.
    void prompt_jump_to_line();
    // The dialog's upper bound for a document of `lines` lines.
    static int jump_dialog_maximum(uint32_t lines);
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

    void toggle_fold_for_header(uint32_t line, bool from_gutter);
    void toggle_fold_at_caret();

    // Caret movement and semantic selection ------------------------------------------

    // The document offset under a viewport point.
    uint64_t position_at(const QPoint& point) const;
    // The visual row under viewport y (the top row while rows have no height);
    // may lie outside [0, total rows).
    int64_t row_at_y(int y) const;
    // Visual (wrapped-row) moves of the primary caret.
    void move_caret_visual(int delta, bool extend);
    void move_caret_visual_home_end(bool end, bool extend);
    void select_line();
    void expand_selection_semantic();
    void shrink_selection_semantic();
    void apply_selection_chains(uint64_t serial, const SelectionChains& chains, const std::vector<std::size_t>& points);

    // Painting -------------------------------------------------------------------------

    // Where a caret is drawn: (visual row, x in viewport pixels); nothing
    // without a layout or when the caret's line is hidden by a fold.
    std::optional<std::pair<int, int>> caret_spot(const Caret& caret, const editor::FoldView& folds) const;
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
    // The word around an offset, within its line.
    std::optional<editor::Range> word_range_at(uint64_t offset) const;
    // The word at `offset`, else the word that ends there (a caret just
    // after a word touches it).
    std::optional<editor::Range> word_touching(uint64_t offset) const;
    // A caret motion of the keyboard (its kinds are the key handler's).
    enum class Motion : int;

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
    friend class TextViewProbe;

    // The keyboard (text_view_keys.cpp): one motion of every caret.
    void run_motion(Motion motion, bool extend, int pages);

    // Fonts, settings and metrics (text_view.cpp).
    void apply_editor_font();
    // Recomputes the gutter's columns and width; true when the width changed.
    bool recompute_gutter_metrics();
    // Hands the current wrap width to the layout manager.
    void relayout_width();
    void request_tick();
    uint32_t line_of(uint64_t offset) const;
    uint32_t line_count() const;
    void on_blink_tick();

    // Document changes (text_view.cpp).
    void on_document_change(const editor::Document::Change& change);
    // Kicks the row-count sweep once after the edits of one command.
    void schedule_sweep_kick(bool restart);
    // Drops the selection chains of the carets and marks an outstanding
    // chain request as stale.
    void drop_selection_chains();

    // Folds (text_view_folds.cpp).
    editor::FoldView current_fold_view();
    bool auto_expand_caret();
    void push_fold_view_to_layout();

    // Caret moves (text_view_caret_moves.cpp).
    // The end affinity for a caret placed at `pos` by a click at `point`:
    // 1 when the click lay past the end of a row its line continues below.
    uint32_t click_affinity(const QPoint& point, uint64_t pos) const;
    bool apply_semantic_steps(int n);
    void request_selection_chains();
    // The primary head to `pos` (anchor kept, hints and affinity reset); the
    // other carets with that head go.
    void extend_primary_to(uint64_t pos);
    // Arms the reveal of the document end while rows are still being
    // counted; gives the new flag.
    bool arm_end_reveal();

    // The gutter and the pointer (text_view_gutter_input.cpp, text_view_mouse.cpp).
    // Emits gutterDiffClicked for a click on a change marker; true when it did.
    bool try_emit_gutter_click(const QPoint& pos);
    // A press in the gutter, dispatched by column; false when `pos` (in
    // viewport coordinates) is not in the gutter.
    bool handle_gutter_press(const QPoint& pos);
    void update_cursor_shape(const QPoint& point);

    // Painting (text_view_paint.cpp).
    // The frame of one paint of `area`, read from the state groups.
    PaintFrame build_paint_frame(const QRect& area);
    // What the row text is drawn from at the moment.
    RowTextSource row_text_source() const;
    // Pixels the text may scroll left by with wrap off (64-bit: a row of a
    // gigabyte is wider than an int).
    int64_t horizontal_range_end() const;
    // Sets the horizontal bar's range, steps and scale from it, keeping the
    // offset.
    void apply_horizontal_range();
    // The horizontal scroll in pixels, and setting it (rounded up to the
    // bar's step, clamped to its range).
    int64_t horizontal_offset() const;
    void set_horizontal_offset(int64_t px);

    // Background work (text_view_background.cpp).
    ViewportSnapshot current_viewport_snapshot() const;
    bool rowcount_sweep_applicable() const;
    void on_viewport_tick();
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
    // The stamps and settings every row-count and layout request carries.
    WrapRequestFields wrap_request(uint32_t first_line, PriorityBand band, uint32_t priority_line,
                                   std::vector<std::string> texts) const;
    // Starts the background pass of a long line in view that has none.
    void kick_long_line_pass();
    void start_line_index_job(uint64_t centre_block);
    void finish_line_index();
    // While indexing (text_view_index_tail.cpp): whether rows in view lie
    // past the indexed prefix; scanning the blocks under them before a
    // frame; keeping the view on its text when the index grew.
    bool tail_in_view() const;
    void index_blocks_in_view();
    void keep_view_on_its_text();
    void recompute_scrollbars();
    void on_layout_ready(const zun_app::LayoutWorker::Result& result);
    void on_index_block(const zun_app::LineIndexWorker::Result& result);
    void on_rowcount_ready(const zun_app::RowCountWorker::Result& result);
    void on_long_line_pass(const zun_app::LongLinePassWorker::Progress& progress);

    // The document and what is built over it.
    editor::Document* doc_ = nullptr;
    editor::Document::Subscription subscription_;
    std::unique_ptr<QtWidthMeasurer> measurer_;
    QtGraphemeSegmenter segmenter_;
    std::unique_ptr<editor::layout::LayoutManager> layout_;
    QPointer<EditController> controller_;  // owned by the editor tab

    // The state groups.
    ViewMetrics metrics_;
    ViewDecorations decorations_;
    FoldState folds_;
    InputState input_;
    FeedState feed_;

    // The painter's renderer and the caret's blink.
    // Its cache of shaped lines also answers where carets on right-to-left
    // rows stand, from const queries.
    mutable RowTextRenderer renderer_;
    QTimer* blink_timer_ = nullptr;  // absent when the cursor does not flash

    // The background workers, fed by text_view_background.cpp.
    LayoutWorker layout_worker_;
    LineIndexWorker index_worker_;
    RowCountWorker rowcount_worker_;
    LongLinePassWorker long_pass_worker_;
    QMetaObject::Connection tick_connection_;

    // While indexing: the scroll value of the last frame, the offset of its
    // top line and the rows into that line it showed from; whether a frame
    // drew lines past the indexed prefix since their layouts were dropped.
    struct TailAnchor {
        int value = 0;
        uint64_t offset = 0;
        int rows_into_line = 0;
    };
    std::optional<TailAnchor> tail_anchor_;
    bool tail_drawn_ = false;
    bool indexing_in_paint_ = false;  // index_blocks_in_view runs inside paintEvent
};

}  // namespace zun_app
