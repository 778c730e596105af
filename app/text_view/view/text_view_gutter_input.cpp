// Mouse presses in the text view. In the gutter they are dispatched by
// column: the breakpoint column asks for a breakpoint, the fold-marker
// column toggles the fold its line heads, change markers report themselves,
// and the rest selects the line. In the text a press puts the caret, counts
// toward a double or triple click, adds a caret with Alt and extends the
// primary one with Shift.
#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {
namespace {

// Presses this close (Manhattan distance in pixels) continue a multi-click.
constexpr int kMultiClickDistance = 4;

// The gutter row under viewport y, or nothing below the last row.
std::optional<int> gutter_row_at(const TextView& view, int y) {
    const int64_t row = view.row_at_y(y);
    const int64_t total = view.layout ? int64_t{view.layout->total_rows()} : int64_t{view.doc->table.line_count()};
    if (row < 0 || row >= total) return std::nullopt;
    return static_cast<int>(row);
}

// The caret that holds `pos` becomes the primary one, the others keeping
// their order, so that a drag after Alt+click extends the caret it added
// and not the first caret of the text.
void make_primary_at(CaretSet& carets, uint64_t pos) {
    std::vector<Caret>& items = carets.items;
    auto found = std::find_if(items.begin(), items.end(), [&](const Caret& c) { return c.head == pos; });
    if (found == items.end())
        found = std::find_if(items.begin(), items.end(), [&](const Caret& c) { return c.start() <= pos && pos <= c.end(); });
    if (found != items.end()) std::rotate(items.begin(), found, found + 1);
}

}  // namespace

QRect TextView::diff_row_rect(int line) const {
    int row = line;
    if (layout && line >= 0) row = layout->first_visual_row_of(static_cast<uint32_t>(line));
    const int y = (row - verticalScrollBar()->value()) * row_height;
    return QRect(0, y, viewport()->width(), row_height);
}

bool TextView::try_emit_gutter_click(const QPoint& pos) {
    if (!doc || pos.x() < diff_gutter_x0() || pos.x() >= gutter_width || !layout) return false;
    const std::optional<int> row = gutter_row_at(*this, pos.y());
    if (!row) return false;
    const uint32_t line = layout->row_at(*row).line;
    const int hit = gutter_diff_hit(static_cast<int>(std::min<uint32_t>(line, INT32_MAX)), diff_markers);
    if (hit < 0) return false;
    emit gutterDiffClicked(hit, diff_row_rect(hit));
    return true;
}

bool TextView::handle_gutter_press(const QPoint& pos) {
    // Without row geometry a press in the gutter is a press in the text.
    if (!doc || gutter_width <= 0 || pos.x() >= gutter_width || row_height < 1 || !layout) return false;
    const std::optional<int> row = gutter_row_at(*this, pos.y());
    if (!row) return true;  // below the last row: nothing to act on
    const uint32_t line = layout->row_at(*row).line;
    const int x = pos.x();
    const int bp_x0 = kGutterLeftMargin;
    const int bw = breakpoint_col_width();
    const int fw = fold_marker_width();
    if (bw > 0 && x >= bp_x0 && x < bp_x0 + bw) {
        emit breakpointToggleRequested(line);
        return true;
    }
    if (try_emit_gutter_click(pos)) return true;
    if (fw > 0 && x >= bp_x0 + bw && x < bp_x0 + bw + fw) {
        current_fold_view();
        const bool closed = std::any_of(collapsed.begin(), collapsed.end(),
                                        [&](const editor::FoldRange& r) { return r.header == line; });
        if (closed || structural_folds.is_header(doc->table, line, kFoldIndentWidth)) {
            toggle_fold_for_header(line, true);
            return true;
        }
    }
    // The line numbers and every other spot of the gutter select the line.
    const editor::PieceTable& table = doc->table;
    const uint64_t start = table.offset_of_line(line);
    const uint64_t end = table.next_line_start(line);
    carets.set_primary_range(start, end);
    mouse_selecting = false;
    click_count = 0;
    if (controller) controller->on_caret_moved_externally();
    after_user_action(true);
    return true;
}

void TextView::mousePressEvent(QMouseEvent* event) {
    // A composition in progress is finished before the caret goes elsewhere.
    if (!preedit.isEmpty()) QGuiApplication::inputMethod()->commit();
    if (event->button() != Qt::LeftButton || !doc) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (handle_gutter_press(point)) {
        event->accept();
        return;
    }
    const editor::PieceTable& table = doc->table;
    const uint64_t pos = position_at(point);

    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const bool continues = (point - last_click_pos).manhattanLength() <= kMultiClickDistance &&
                           now - last_click_ms <= QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                           click_count <= 2;
    click_count = continues ? click_count + 1 : 1;
    last_click_pos = point;
    last_click_ms = now;

    const Qt::KeyboardModifiers mods = event->modifiers();
    if (click_count == 3) {
        const uint32_t line = table.line_at(pos);
        const uint64_t start = std::min(table.offset_of_line(line), pos);
        const uint64_t end = table.next_line_start(line);
        carets.set_primary_range(start, end);
        mouse_selecting = false;
    } else if (mods & Qt::AltModifier) {
        carets.items.push_back(Caret::at(pos));
        carets.normalize_and_dedup();
        make_primary_at(carets, pos);
        mouse_selecting = true;
    } else if (mods & Qt::ShiftModifier) {
        extend_primary_to(pos);
        mouse_selecting = true;
    } else {
        carets.reset_to(pos);
        mouse_selecting = true;
    }
    if (click_count != 3) carets.primary().end_affinity = click_affinity(point, pos);
    // Also after a triple click: typing over the selected line must not
    // join the undo step of what was typed before.
    if (controller) controller->on_caret_moved_externally();
    after_user_action(true);
    event->accept();
}

}  // namespace zun_app
