// What one frame of the text view's viewport is painted from: the candidate
// rows, the geometry of the text area, the bytes the rows show, and the
// layers drawn outside the frame's own file (marks, squiggles, the gutter).
// Internal to the text view's painter.
#pragma once

#include <QColor>
#include <QPen>
#include <QRect>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "editor/buffer/range.h"
#include "editor/folding/fold_view.h"
#include "app/text_view/view/caret_row.h"
#include "editor/layout/layout_manager.h"

class QPainter;

namespace zun_app {

class TextView;

struct PaintFrame {
    QRect area;  // the event's rectangle
    int row_height = 1;
    int first = 0;  // the first candidate row
    int end = 0;    // one past the last candidate row
    int gutter = 0;
    int text_width = 0;
    int hval = 0;  // horizontal scroll in pixels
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
    int screen_x(float layout_x, float indent) const {
        return saturated_px(std::floor(double(layout_x) + indent) + gutter - hval);
    }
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

    bool last_of_line() const { return ref.end >= content_length; }
    bool has_break() const { return line_end > line_start + content_length; }
};

// The line-relative bytes [first, second) of the row that the text area
// shows, one more on each side; on a long unwrapped row only these are
// measured, so painting stays independent of the row's length.
std::pair<uint64_t, uint64_t> shown_bytes(const TextView& view, const PaintFrame& frame, const PaintRow& row);

// The pen and colour of whitespace and line-break marks.
struct MarkStyle {
    QColor color;
    QPen pen;
};

MarkStyle mark_style(const TextView& view, const QColor& gutter_token);

// Dots for spaces and arrows for tabs among the row's `shown` bytes;
// `only_selected` keeps those inside a selection.
void paint_whitespace_marks(const TextView& view, QPainter& painter, const PaintFrame& frame, const PaintRow& row,
                            const MarkStyle& style, bool only_selected);
// The arrow of the line's break after its last row.
void paint_line_break_mark(const TextView& view, QPainter& painter, const PaintFrame& frame, const PaintRow& row,
                           const MarkStyle& style);
// The wavy underlines of the diagnostics, each on its first row.
void paint_squiggles(const TextView& view, QPainter& painter, const PaintFrame& frame);
// Line numbers, breakpoints, fold triangles, change markers and the border.
void paint_gutter(TextView& view, QPainter& painter, const PaintFrame& frame);

}  // namespace zun_app
