// What one frame of the text view's viewport is painted from, built once per
// paint by the view: the candidate rows, the geometry of the text area, the
// bytes the rows show, the settings of the moment, and read-only views of the
// document, the layout, the decorations, the folds and the carets. The
// painter reads only this frame; apart from its row-text renderer's cache it
// writes nothing, and it hands back what it measured.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPen>
#include <QRect>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/settings_themes/settings/editor_settings.h"
#include "app/text_view/view/paint/caret_row.h"
#include "app/text_view/view/paint/row_text_renderer.h"
#include "app/text_view/view/state/gutter_metrics.h"
#include "editor/buffer/range.h"
#include "editor/folding/fold_source.h"
#include "editor/folding/fold_view.h"
#include "editor/layout/layout_manager.h"

class QPainter;

namespace editor {
class Document;
}

namespace zun_app {

class CaretSet;
class ViewDecorations;
struct Caret;
struct Preedit;
struct ThemeTokens;

struct PaintFrame {
    QRect area;  // the event's rectangle
    int viewport_height = 0;
    int row_height = 1;
    int first = 0;  // the first candidate row
    int end = 0;    // one past the last candidate row
    int gutter = 0;
    int text_width = 0;
    int64_t hval = 0;  // horizontal scroll in pixels (64-bit: rows of gigabytes are wider than an int)
    editor::FoldView folds;
    uint32_t primary_line = 0;
    // The lines of the first and last candidate rows and the bytes from the
    // start of the first to the end (line break included) of the last.
    uint32_t first_line = 0;
    uint32_t last_line = 0;
    uint64_t bytes_start = 0;
    uint64_t bytes_end = 0;
    bool current_line_on = false;           // "settings/editor/currentLine"
    int cell = 0;                           // the cell width
    double font_height = 0;                 // QFontMetricsF::height of the editor font
    std::vector<editor::Range> selections;  // of the carets, those meeting the shown bytes

    // What is painted, read-only. The document is bound whenever a frame is
    // painted; the layout may be missing.
    const editor::Document* doc = nullptr;
    const editor::layout::LayoutManager* layout = nullptr;
    const ViewDecorations* decorations = nullptr;
    const editor::FoldSource* fold_source = nullptr;
    const CaretSet* carets = nullptr;
    const Preedit* preedit = nullptr;
    const ThemeTokens* tokens = nullptr;
    // What the text is drawn with: the document's table, the layout, the
    // spans, the editor font and palette, the font's metrics.
    RowTextSource text;
    int caret_px = 0;  // "settings/editor/caretWidth"
    bool caret_visible = true;
    bool line_numbers_on = true;
    bool folding_active = false;
    int breakpoint_col_width = 0;
    int fold_marker_width = 0;
    int hovered_diff = -1;
    bool eol_marks_on = false;  // "settings/editor/eolMarkers"
    EditorSettings::WhitespaceMode whitespace = EditorSettings::WhitespaceMode::None;
    // The (opening, closing) offsets of the bracket pair at the primary caret.
    std::optional<std::pair<uint64_t, uint64_t>> brackets;

    bool has_rows() const { return end > first; }
    int y_of(int row) const { return (row - first) * row_height; }
    bool row_in_range(int row) const { return row >= first && row < end; }
    // The row lies between first and end and meets the event's rectangle.
    bool row_painted(int row) const {
        if (!row_in_range(row)) return false;
        const int y = y_of(row);
        return y <= area.bottom() && y + row_height > area.top();
    }
    // Screen x of a layout x within a row (indent added, then truncated).
    // The difference is taken in 64 bits before it is narrowed, so x far
    // out on a huge row lands where it is.
    int screen_x(double layout_x, double indent) const {
        return saturated_px(double(px64(layout_x + indent) + gutter - hval));
    }
};

// What the painter measured in one frame.
struct PaintOutcome {
    int64_t widest_row = 0;  // the widest painted row, indent included
};

// One candidate row being painted.
struct PaintRow {
    editor::layout::RowRef ref;
    int y = 0;
    uint64_t line_start = 0;      // s
    uint64_t line_end = 0;        // e: the next line's start, or the document size
    uint64_t content_length = 0;  // c: without a final LF and one CR before it
    // Pixels the text after the primary caret moves right while a preedit
    // is shown on this row; 0 elsewhere.
    int preedit_shift = 0;
    uint64_t preedit_from = 0;  // the primary caret's head, on the preedit row
    // The line-relative bytes the text area shows (shown_bytes), set once per
    // row by the row loop when fills or whitespace marks need them.
    std::pair<uint64_t, uint64_t> shown{0, 0};
    // The row is shaped and holds right-to-left text (set with `shown` when
    // fills need it): ranges are filled where Qt drew them. On a line too
    // long to shape, its pieces in view that hold such text are, and
    // `long_bidi` holds the line-relative bytes of the pieces in view.
    bool bidi = false;
    std::optional<std::pair<uint64_t, uint64_t>> long_bidi;

    bool last_of_line() const { return ref.end >= content_length; }
    bool has_break() const { return line_end > line_start + content_length; }
};

// Paints the frame's layers in order: background, marked and current lines,
// fills, bracket outlines, row text (split around a preedit), whitespace and
// line-break marks, carets, squiggles, collapsed-fold lines and the gutter.
PaintOutcome paint_frame(QPainter& painter, const PaintFrame& frame, RowTextRenderer& renderer);

// Where a caret is drawn: (visual row, x in viewport pixels) for a text area
// starting at `gutter` scrolled by `hval`; nothing when the caret's line is
// hidden by a fold. With a renderer, a caret on a shaped row of right-to-left
// text stands where the text was drawn; `may_shape` lets it shape the line
// when it has no layout yet (a paint has shaped the rows it draws).
std::optional<std::pair<int, int>> caret_spot(const editor::PieceTable& table,
                                              const editor::layout::LayoutManager& layout, const Caret& caret,
                                              const editor::FoldView& folds, int gutter, int64_t hval,
                                              RowTextRenderer* renderer = nullptr,
                                              const RowTextSource* source = nullptr, bool may_shape = false);

// Width in pixels of the first `n` UTF-16 units of the preedit text.
int preedit_width(const QFont& font, const Preedit& preedit, int n);

// Invalid for severities other than 0 and 1.
QColor diagnostic_color(uint32_t severity);
QColor diff_marker_color(uint32_t kind, const ThemeTokens& tokens);

// The line-relative bytes [first, second) of the row that the text area
// shows, one more on each side; on a long unwrapped row only these are
// measured, so painting stays independent of the row's length.
std::pair<uint64_t, uint64_t> shown_bytes(const PaintFrame& frame, const PaintRow& row);

// The pen and colour of whitespace and line-break marks.
struct MarkStyle {
    QColor color;
    QPen pen;
};

MarkStyle mark_style(const QFont& font, const QColor& gutter_token);

// Dots for spaces and arrows for tabs among the row's `shown` bytes;
// `only_selected` keeps those inside a selection.
void paint_whitespace_marks(QPainter& painter, const PaintFrame& frame, const PaintRow& row, const MarkStyle& style,
                            bool only_selected);
// The arrow of the line's break after its last row.
void paint_line_break_mark(QPainter& painter, const PaintFrame& frame, const PaintRow& row, const MarkStyle& style);
// The wavy underlines of the diagnostics, each on its first row.
void paint_squiggles(QPainter& painter, const PaintFrame& frame);
// Line numbers, breakpoints, fold triangles, change markers and the border.
void paint_gutter(QPainter& painter, const PaintFrame& frame);

}  // namespace zun_app
