// The soft-wrap layout of one document as the text view sees it: document
// lines (paragraphs) become visual rows at the current wrap width, tab width,
// hanging indent and font, folded lines are hidden, and the view's geometric
// questions are answered (which line a row shows, which row holds a byte,
// the x of a byte, the byte nearest an x, where a caret lands moving by
// rows).
//
// Paragraphs are laid out lazily and cached; until a line is laid out, or a
// background worker reports it, it counts one row. Background results are
// accepted only under the stamps they were computed with.
//
// A line longer than LongLineLimits::paragraph_bytes (1 MiB) is never copied
// or laid out whole: its rows are kept as boundaries, found by streaming over
// the piece table, and a row's caret stops are computed on demand from that
// row's bytes (long_line_rows.h). Everything else keeps its whole layout.
//
// GUI-free; measures and segments only through the two layout interfaces.
// Used on one thread (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/document/document.h"
#include "editor/folding/fold_view.h"
#include "editor/layout/grapheme_segmenter.h"
#include "editor/layout/layout_cache.h"
#include "editor/layout/long_line_rows.h"
#include "editor/layout/paragraph_layout.h"
#include "editor/layout/visual_line_index.h"
#include "editor/layout/width_measurer.h"

namespace editor::layout {

// One visual row as row_at gives it.
struct RowRef {
    uint32_t line = 0;
    uint64_t start = 0;  // byte span of the row within the line
    uint64_t end = 0;
    bool first = true;  // the line's first row
    uint32_t paragraph = 0;  // the same document line
    int sub_row = 0;
    double indent = 0;  // hanging indent in pixels
};

// Where a caret lands after a visual move.
struct VisualPos {
    uint32_t line = 0;
    int sub_row = 0;
    uint64_t byte = 0;  // offset within the line
};

// What a background request was prepared under. Take them from stamps()
// when the request is built; ingest refuses a result whose stamps differ
// from the manager's at delivery.
struct LayoutStamps {
    uint64_t revision = 0;           // text revision
    uint64_t layout_generation = 0;  // tab width, cell grid, wrap, font...
    double width = 0;                 // effective wrap width (compared exactly)
    uint64_t measurer_generation = 0;
    uint64_t indent_generation = 0;

    friend bool operator==(const LayoutStamps&, const LayoutStamps&) = default;
};

class LayoutManager {
public:
    static constexpr double kNoWrapWidth = 1e9f;
    static constexpr uint64_t kCacheCapacity = 4096;
    // Long lines whose rows are kept at once.
    static constexpr size_t kLongLineCapacity = 4;

    // The document, measurer and segmenter must outlive the manager. A tab
    // width of 0 or less becomes 4.
    LayoutManager(const Document& document, const IWidthMeasurer& measurer, const IGraphemeSegmenter& segmenter,
                  int tab_width);
    ~LayoutManager();
    LayoutManager(const LayoutManager&) = delete;
    LayoutManager& operator=(const LayoutManager&) = delete;

    // Settings and stamps ------------------------------------------------------
    int tab_width() const { return tab_width_; }
    bool wrap_enabled() const { return wrap_enabled_; }
    double wrap_width() const { return wrap_width_; }
    WrapIndentMode wrap_indent_mode() const { return wrap_indent_mode_; }
    bool cell_grid() const { return cell_grid_; }
    uint64_t revision() const { return revision_; }
    // Raised whenever every cached layout becomes invalid. Generations are
    // drawn from one process-wide sequence, so a result prepared for another
    // manager (a document bound earlier) is never taken for this one's.
    uint64_t layout_generation() const { return layout_generation_; }
    uint64_t indent_generation() const { return indent_generation_; }
    // The stamps a background request carries now.
    LayoutStamps stamps() const;
    // kNoWrapWidth with wrap off, else the wrap width but never narrower than
    // one cell.
    double effective_wrap_width() const;
    const LongLineLimits& long_line_limits() const { return limits_; }

    // Queries (they may lay out and cache paragraphs) -------------------------

    // The line's bytes without its line break (one LF, then one CR). Copies
    // the whole line: check line_length first where lines may be huge.
    std::string line_text(uint32_t line) const;
    // Bytes of the line without its line break; 0 past the last line.
    uint64_t line_length(uint32_t line) const;
    // The line takes the long-line road (longer than paragraph_bytes).
    bool is_long_line(uint32_t line) const;
    // The line's current layout, laid out now if needed; valid until the next
    // call that changes the cache. A long line gives its rows' boundaries
    // only, without caret stops (built on each call, 64 bytes a row: the
    // geometric queries below are the way to a long line's rows). A line
    // past the end gives one empty row.
    const ParagraphLayout& layout_of(uint32_t line) const;
    // 0 if hidden, 1 if wrap is off, else the known row count or 1 (never
    // lays out).
    int effective_rows(uint32_t line) const;
    RowRef row_at(int row) const;
    // A hidden line gives the first row of the visible header of its fold.
    int first_visual_row_of(uint32_t line) const;
    // A byte at a soft-wrap boundary is on the upper row (at its end).
    int visual_row_of(uint32_t line, uint64_t byte) const;
    // x of the first caret stop at or after the byte, relative to the row
    // start (indent excluded); 0 for a sub-row the line does not have.
    double x_at(uint32_t line, int sub_row, uint64_t byte) const;
    // The byte of the caret stop nearest x; the earlier stop wins a tie.
    uint64_t byte_at_x(uint32_t line, int sub_row, double x) const;
    // Moves `delta` rows (hidden lines have none, so folds are stepped over)
    // and lands on the stop nearest `preferred_x`.
    VisualPos move_visual(uint32_t line, int sub_row, int delta, double preferred_x) const;
    VisualPos home_end_visual(uint32_t line, int sub_row, bool end) const;
    // The caret stops of a row from the last at or left of x_from to the
    // first at or right of x_to, in order; on a long line this walks about
    // a piece, wherever the span lies.
    void row_stops_between(uint32_t line, int sub_row, double x_from, double x_to, std::vector<RowStop>& out) const;
    // The pen x after the row's last cluster (an estimate on a long line the
    // pass has not reached yet); 0 for a sub-row the line does not have.
    double row_extent(uint32_t line, int sub_row) const;
    uint32_t total_rows() const { return index().total_rows(); }
    // Built on first use after a change that invalidates it, so that binding
    // a document and applying the view's settings builds it once.
    const VisualLineIndex& row_index() const { return index(); }
    // Full builds of the row index so far (for tests and figures).
    uint64_t row_index_builds() const { return index_builds_; }

    // Changes ------------------------------------------------------------------
    void set_wrap_enabled(bool enabled);
    void set_tab_width(int tab_width);
    void set_wrap_indent_mode(WrapIndentMode mode);
    // Cell-grid advances instead of measured ones; a change invalidates every
    // layout like a tab-width change does.
    void set_cell_grid(bool cell_grid);
    // Installs a copy of the view's folds (none: nothing hidden). True when
    // they differ from the installed ones (the row index is then built again
    // on its next use).
    bool set_fold_view(const FoldView* view);
    void on_width_changed(double width);
    void on_font_changed();
    void on_line_count_changed();
    void on_folds_changed();
    void invalidate_all_layouts();
    // Lays out every visible line now (wrap on) and rebuilds the row index
    // from the real row counts.
    void lay_out_all();
    void on_text_changed(const Document::Change& change);
    // A paragraph laid out in the background; false (and no effect) unless
    // the stamps are current and the line exists.
    bool ingest(uint32_t line, ParagraphLayout layout, const LayoutStamps& stamps);
    // Row counts of lines first_line, first_line + 1, ...; the number of
    // lines set, 0 when refused.
    int ingest_row_counts(uint32_t first_line, const std::vector<int>& counts, const LayoutStamps& stamps);
    // Puts the line's rows as known now into the row index: a line up to the
    // long-line size laid out, a long line's rows as far as its pass has
    // counted them and estimated beyond. True when its count changed (the
    // vertical range then changes too). For the line a caret is brought to,
    // whose rows the background has not counted yet.
    bool count_rows_now(uint32_t line);
    // Sizes of the long-line road; a change invalidates every layout. For
    // tuning and tests.
    void set_long_line_limits(const LongLineLimits& limits);

    // Long lines with a deferred pass (see LongLineRows): their rows and x
    // are estimated until a pass reaches them, which the owner runs (in the
    // background) and hands in. Affects long lines laid out from now on.
    void set_long_line_pass_deferred(bool deferred);
    // The line is long and its pass has not reached its end yet.
    bool long_line_pass_pending(uint32_t line) const;
    // Bytes of the line the pass has reached (the line's length once done).
    uint64_t long_line_pass_reached(uint32_t line) const;
    // A pass over the line's text at `stamps`; false (no effect) unless the
    // stamps are current and it reaches further than what is known.
    bool ingest_long_line_pass(uint32_t line, const LongLineRows::PassState& pass, const LayoutStamps& stamps);
private:
    struct LongEntry {
        uint32_t line = 0;
        uint64_t layout_generation = 0;
        double width = 0;
        uint64_t measurer_generation = 0;
        uint64_t indent_generation = 0;
        std::unique_ptr<LongLineRows> rows;
        uint64_t used = 0;
    };
    // The rows of one line: a whole layout or a long line's rows.
    struct Geometry {
        const ParagraphLayout* layout = nullptr;
        LongLineRows* long_rows = nullptr;
        ParagraphSpan span;
        uint64_t rows() const;
    };
    struct LineSpan {
        uint64_t start = 0;
        uint64_t length = 0;  // without the line break
    };

    const PieceTable& table() const { return document_.table; }
    LineSpan span_of(uint32_t line) const;
    bool is_hidden(uint32_t line) const;
    bool is_current(const ParagraphLayout& layout) const;
    bool is_current(const LongEntry& entry) const;
    LongLineSettings long_line_settings() const;
    void reset_layouts();  // clear, raise layout_generation, rebuild
    // reset_layouts for a setting that changes rows only with wrap on.
    void relayout_settings();
    void clear_layouts();
    // Marks the row index for a build on its next use.
    void rebuild_index() { index_stale_ = true; }
    // The row index, built first when marked.
    const VisualLineIndex& index() const;
    VisualLineIndex& index();
    // Builds it from the cached layouts and the fold view: uniform (no
    // per-line storage) while no line counts other than one row.
    void build_index() const;
    // The index after an edit that replaced lines [line, line + removed] by
    // [line, line + inserted]: the new lines get what rebuild_index would
    // give them, the lines around them keep their counts; rebuilds instead
    // while the fold view hides lines.
    void splice_index(uint32_t line, int removed, int inserted);
    int rows_for_index(uint32_t line) const;
    // rows_for_index of a visible line with wrap on, just edited in place
    // and dropped from the cache, laid out again from `kept` (its text from
    // edited_texts_) or else from the piece table.
    int relayout_edited_line(uint32_t line, const std::string* kept);
    // The line's kept text with `change` applied; nullptr (and the text
    // dropped) when none is kept or the result could differ from the line.
    std::string* edited_text_after(uint32_t line, const Document::Change& change);
    void keep_edited_text(uint32_t line, std::string text);
    void drop_edited_text(uint32_t line);
    void drop_edited_texts();
    // Lays the line out from `text` (its bytes without the line break) and
    // caches the result.
    const ParagraphLayout& lay_out(uint32_t line, std::string_view text) const;

    Geometry geometry(uint32_t line) const;
    LongEntry* find_long(uint32_t line) const;
    LongEntry& long_entry(uint32_t line, const LineSpan& span) const;
    void splice_long(uint32_t at, int removed, int inserted);
    RowBounds row_bounds(const Geometry& g, uint64_t sub_row) const;
    double row_indent(const Geometry& g, uint64_t sub_row) const;
    double x_in(const Geometry& g, uint64_t sub_row, uint64_t byte) const;
    uint64_t byte_in(const Geometry& g, uint64_t sub_row, double x) const;
    uint64_t sub_row_of_byte(const Geometry& g, uint64_t byte) const;
    int clamp_sub_row(const Geometry& g, int64_t sub_row) const;
    int before(uint32_t line) const;

    const Document& document_;
    const IWidthMeasurer& measurer_;
    const IGraphemeSegmenter& segmenter_;
    std::optional<FoldView> fold_view_;
    int tab_width_ = 4;
    bool wrap_enabled_ = false;
    double wrap_width_ = kNoWrapWidth;
    uint64_t revision_ = 1;
    uint64_t layout_generation_ = 1;
    WrapIndentMode wrap_indent_mode_ = WrapIndentMode::None;
    uint64_t indent_generation_ = 1;
    bool cell_grid_ = false;
    LongLineLimits limits_;

    mutable LayoutCache cache_{kCacheCapacity};
    // The texts of lines re-laid out after an edit, brought up to date by
    // each later single-line edit of the same line, so that typing at many
    // carets does not read every line back from the piece table (where
    // such typing leaves one piece per keystroke). Keyed by line; emptied
    // whenever lines move or layouts are reset.
    std::unordered_map<uint32_t, std::string> edited_texts_;
    uint64_t edited_text_bytes_ = 0;
    // The text's size after the last change seen: a change that does not
    // lead from it to the present size was not seen in order (or others
    // were missed), and the kept texts are dropped rather than trusted.
    uint64_t seen_size_ = 0;
    mutable std::vector<LongEntry> long_lines_;
    mutable uint64_t long_clock_ = 0;
    // What layout_of gives for a line past the end and for a long line.
    mutable ParagraphLayout empty_layout_;
    mutable ParagraphLayout long_layout_;
    mutable VisualLineIndex index_;
    mutable bool index_stale_ = true;
    mutable uint64_t index_builds_ = 0;
};

}  // namespace editor::layout
