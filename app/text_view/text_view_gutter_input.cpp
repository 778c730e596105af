// Presses in the text view's gutter, dispatched by column: the breakpoint
// column asks for a breakpoint, the fold-marker column toggles the fold its
// line heads, change markers report themselves, and the line numbers select
// their line.
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/text_view/edit_controller.h"
#include "app/text_view/text_view.h"

namespace zun_app {
namespace {

// The gutter row under viewport y, or nothing below the last row.
std::optional<int> gutter_row_at(const TextView& view, int y) {
    const int row = view.verticalScrollBar()->value() + (view.row_height < 1 ? 0 : y / view.row_height);
    const int64_t total = view.layout ? int64_t{view.layout->total_rows()} : int64_t{view.doc->table.line_count()};
    if (row < 0 || row >= total) return std::nullopt;
    return row;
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
    for (const DiffMarker& marker : diff_markers) {
        const bool covers = marker.kind == DiffMarker::kDeleted
                                ? line == marker.first
                                : line >= marker.first && uint64_t{line} < uint64_t{marker.first} + marker.count;
        if (!covers) continue;
        const int as_int = static_cast<int>(line);
        emit gutterDiffClicked(as_int, diff_row_rect(as_int));
        return true;
    }
    return false;
}

bool TextView::handle_gutter_press(const QPoint& pos) {
    if (!doc || pos.x() < 0 || pos.x() >= gutter_width) return false;
    const std::optional<int> row = gutter_row_at(*this, pos.y());
    if (!row) return true;  // below the last row: nothing to act on
    const uint32_t line = layout ? layout->row_at(*row).line : static_cast<uint32_t>(*row);
    const int bp_x0 = kGutterLeftMargin;
    const int fold_x0 = bp_x0 + breakpoint_col_width();
    if (pos.x() < bp_x0) return true;
    if (pos.x() < fold_x0) {
        emit breakpointToggleRequested(line);
        return true;
    }
    if (pos.x() < diff_gutter_x0()) {
        current_fold_view();
        const bool closed = std::any_of(collapsed.begin(), collapsed.end(),
                                        [&](const editor::FoldRange& r) { return r.header == line; });
        if (closed || structural_folds.is_header(doc->table, line, kFoldIndentWidth)) toggle_fold_for_header(line, true);
        return true;
    }
    if (try_emit_gutter_click(pos)) return true;
    // The line numbers and the right margin select the whole line.
    const uint64_t start = doc->table.offset_of_line(line);
    const uint64_t end = line + 1 < doc->table.line_count() ? doc->table.offset_of_line(line + 1) : doc->table.size();
    carets.collapse_to_primary();
    carets.set_primary_range(start, end);
    if (controller) controller->on_caret_moved_externally();
    after_user_action(false);
    return true;
}

void TextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && handle_gutter_press(event->position().toPoint())) {
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

}  // namespace zun_app
