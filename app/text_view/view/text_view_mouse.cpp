// The mouse in the text view after the press: dragging extends the primary
// caret, a double click selects the word under it, hovering the gutter's
// change markers reports them, and the pointer is an arrow over the gutter
// and an I-beam over the text.
#include <QDateTime>
#include <QMouseEvent>

#include <algorithm>
#include <cstdint>

#include "app/text_view/editing/caret_steps.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/measure/text_hit_testing.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

std::optional<editor::Range> TextView::word_range_at(uint64_t offset) const {
    if (!doc_) return std::nullopt;
    const editor::PieceTable& table = doc_->table;
    if (offset >= table.size()) return std::nullopt;
    const uint32_t line = table.line_at(offset);
    const uint64_t line_start = std::min(table.offset_of_line(line), offset);
    const uint64_t content_end = line_content_end(table, line);
    if (offset >= content_end || !TextHitTest::is_word_char(static_cast<unsigned char>(table.at(offset))))
        return std::nullopt;
    // Both searches read a bounded window, so a word in a line of gigabytes
    // costs what a word in a short line does.
    const uint64_t start = word_start_before(table, line_start, offset + 1);
    const uint64_t end = word_end_after(table, offset == line_start ? offset : offset - 1, content_end);
    return editor::Range{start, end};
}

std::optional<editor::Range> TextView::word_touching(uint64_t offset) const {
    if (std::optional<editor::Range> word = word_range_at(offset)) return word;
    if (offset == 0 || !doc_) return std::nullopt;
    // Just after a word: the byte before the caret must end that word, not
    // lie on another line.
    const editor::PieceTable& table = doc_->table;
    const uint64_t before = std::min(offset, table.size()) - 1;
    std::optional<editor::Range> word = word_range_at(before);
    if (word && word->end == offset) return word;
    return std::nullopt;
}

void TextView::extend_primary_to(uint64_t pos) {
    CaretSet& carets = input_.carets();
    Caret& primary = carets.primary();
    primary.head = pos;
    primary.reset_hints();
    primary.end_affinity = 0;
    carets.items.erase(std::remove_if(carets.items.begin() + 1, carets.items.end(),
                                      [&](const Caret& c) { return c.head == pos; }),
                       carets.items.end());
}

void TextView::update_cursor_shape(const QPoint& point) {
    const int gutter = metrics_.gutter_width();
    const bool arrow = gutter > 0 && point.x() < gutter && !input_.selecting();
    if (input_.set_cursor_arrow(arrow)) viewport()->setCursor(arrow ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    update_cursor_shape(point);
    if (!input_.selecting()) {
        int hit = -1;
        if (point.x() >= 0 && point.x() < metrics_.gutter_width() && doc_ && layout_) {
            const int64_t row = row_at_y(point.y());
            if (row >= 0 && row < int64_t{layout_->total_rows()}) {
                const uint32_t line = layout_->row_at(static_cast<int>(row)).line;
                hit = gutter_diff_hit(static_cast<int>(std::min<uint32_t>(line, INT32_MAX)),
                                      decorations_.diff_markers());
            }
        }
        if (input_.set_hovered_diff(hit)) {
            viewport()->update();
            if (hit >= 0) {
                emit gutterDiffHovered(hit, diff_row_rect(hit));
            } else {
                emit gutterDiffHoverLeft();
            }
        }
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    if (!doc_) return;
    const uint64_t pos = position_at(point);
    extend_primary_to(pos);
    input_.carets().primary().end_affinity = click_affinity(point, pos);
    input_.set_caret_visible(true);
    viewport()->update();
    event->accept();
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    input_.set_selecting(false);
    update_cursor_shape(event->position().toPoint());
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !doc_) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    input_.set_selecting(false);
    const int gutter = metrics_.gutter_width();
    if (gutter > 0 && point.x() < gutter) {
        event->accept();
        return;
    }
    const uint64_t pos = position_at(point);
    if (const std::optional<editor::Range> word = word_range_at(pos)) {
        input_.carets().set_primary_range(word->start, word->end);
    } else {
        input_.carets().set_primary_range(pos, pos);
    }
    input_.note_double_click(point, QDateTime::currentMSecsSinceEpoch());
    if (controller_) controller_->on_caret_moved_externally();
    after_user_action(true);
    event->accept();
}

void TextView::leaveEvent(QEvent* event) {
    if (input_.set_hovered_diff(-1)) {
        viewport()->update();
        emit gutterDiffHoverLeft();
    }
    QAbstractScrollArea::leaveEvent(event);
}

}  // namespace zun_app
