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

// The row under viewport y, or nothing outside [0, total).
std::optional<int> row_below(int64_t row, int64_t total) {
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
    if (layout_ && line >= 0) row = layout_->first_visual_row_of(static_cast<uint32_t>(line));
    const int row_height = metrics_.row_height();
    const int y = (row - verticalScrollBar()->value()) * row_height;
    return QRect(0, y, viewport()->width(), row_height);
}

bool TextView::try_emit_gutter_click(const QPoint& pos) {
    if (!doc_ || pos.x() < diff_gutter_x0() || pos.x() >= metrics_.gutter_width() || !layout_) return false;
    const std::optional<int> row = row_below(row_at_y(pos.y()), layout_->total_rows());
    if (!row) return false;
    const uint32_t line = layout_->row_at(*row).line;
    const int hit =
        gutter_diff_hit(static_cast<int>(std::min<uint32_t>(line, INT32_MAX)), decorations_.diff_markers());
    if (hit < 0) return false;
    emit gutterDiffClicked(hit, diff_row_rect(hit));
    return true;
}

bool TextView::handle_gutter_press(const QPoint& pos) {
    // Without row geometry a press in the gutter is a press in the text.
    const int gutter = metrics_.gutter_width();
    if (!doc_ || gutter <= 0 || pos.x() >= gutter || !layout_) return false;
    const std::optional<int> row = row_below(row_at_y(pos.y()), layout_->total_rows());
    if (!row) return true;  // below the last row: nothing to act on
    const uint32_t line = layout_->row_at(*row).line;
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
        if (folds_.is_collapsed(line) || folds_.source().is_header(doc_->table, line, kFoldIndentWidth)) {
            toggle_fold_for_header(line, true);
            return true;
        }
    }
    // The line numbers and every other spot of the gutter select the line.
    const editor::PieceTable& table = doc_->table;
    const uint64_t start = table.offset_of_line(line);
    const uint64_t end = table.next_line_start(line);
    input_.carets().set_primary_range(start, end);
    input_.set_selecting(false);
    input_.forget_clicks();
    if (controller_) controller_->on_caret_moved_externally();
    after_user_action(true);
    return true;
}

void TextView::mousePressEvent(QMouseEvent* event) {
    // A composition in progress is finished before the caret goes elsewhere.
    if (!input_.preedit().empty()) QGuiApplication::inputMethod()->commit();
    if (event->button() != Qt::LeftButton || !doc_) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (handle_gutter_press(point)) {
        event->accept();
        return;
    }
    const editor::PieceTable& table = doc_->table;
    const uint64_t pos = position_at(point);
    const int clicks = input_.count_press(point, QDateTime::currentMSecsSinceEpoch(),
                                          QGuiApplication::styleHints()->mouseDoubleClickInterval());

    CaretSet& carets = input_.carets();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (clicks == 3) {
        const uint32_t line = table.line_at(pos);
        const uint64_t start = std::min(table.offset_of_line(line), pos);
        const uint64_t end = table.next_line_start(line);
        carets.set_primary_range(start, end);
        input_.set_selecting(false);
    } else if (mods & Qt::AltModifier) {
        carets.items.push_back(Caret::at(pos));
        carets.normalize_and_dedup();
        make_primary_at(carets, pos);
        input_.set_selecting(true);
    } else if (mods & Qt::ShiftModifier) {
        extend_primary_to(pos);
        input_.set_selecting(true);
    } else {
        carets.reset_to(pos);
        input_.set_selecting(true);
    }
    if (clicks != 3) carets.primary().end_affinity = click_affinity(point, pos);
    // Also after a triple click: typing over the selected line must not
    // join the undo step of what was typed before.
    if (controller_) controller_->on_caret_moved_externally();
    after_user_action(true);
    event->accept();
}

}  // namespace zun_app
