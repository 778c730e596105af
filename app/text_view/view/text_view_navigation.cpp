// The text view's navigation: what the viewport shows (the longest visible
// run of lines), jumps to a line by number with the reveal that keeps the
// target in sight while rows are still being counted, anonymous line
// bookmarks with wrap-around, a copy of every selection, and column helpers
// over one line of text.
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "app/text_view/measure/tab_expansion.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

VisibleRun TextView::visible_anchor() const {
    if (!layout_ || layout_->total_rows() < 1) return {};
    const editor::layout::VisualLineIndex& rows = layout_->row_index();
    const int total = static_cast<int>(std::min<uint32_t>(layout_->total_rows(), INT32_MAX));
    const int first = std::clamp(verticalScrollBar()->value(), 0, total - 1);
    const int n = std::min(total - first, visible_line_count());
    const uint32_t line0 = rows.paragraph_at_visual_line(first);
    if (n < 1) return {line0, 0};

    VisibleRun best{line0, 1};
    VisibleRun current = best;
    uint32_t previous = line0;
    for (int row = first + 1; row < first + n; ++row) {
        const uint32_t line = rows.paragraph_at_visual_line(row);
        if (line > previous + uint64_t{1}) {
            current = {line, 1};  // folded lines lie between
        } else {
            ++current.rows;
        }
        previous = line;
        if (current.rows >= best.rows) best = current;  // a later run wins a tie
    }
    return best;
}

int TextView::jump_dialog_maximum(uint32_t lines) {
    // A document can hold more lines than the dialog's int can name.
    return static_cast<int>(std::clamp<uint32_t>(lines, 1, INT_MAX));
}

void TextView::jump_to_line_number(int n) {
    if (!doc_) return;
    const editor::PieceTable& table = doc_->table;
    const int64_t lines = std::max<uint32_t>(table.line_count(), 1);
    const auto target = static_cast<uint32_t>(n >= 1 ? std::min<int64_t>(lines, n) - 1 : 0);
    const uint64_t offset = table.offset_of_line(target);
    input_.carets().reset_to(offset);

    feed_.arm_jump_reveal(target, rowcount_sweep_applicable() && feed_.sweep_counted() <= target);
    after_user_action(true);
    // The target line goes to the middle of the view.
    if (layout_) {
        const int rows = std::max(1, viewport()->height() / metrics_.row_height());
        verticalScrollBar()->setValue(std::max(0, layout_->first_visual_row_of(target) - (rows - 1) / 2));
    }

    if (table.is_progressive()) {
        const uint64_t block_size = table.index_block_size();
        start_line_index_job(block_size == 0 ? 0 : offset / block_size);
    }
}

void TextView::prompt_jump_to_line() {
    if (!doc_) return;
    bool accepted = false;
    const int value = QInputDialog::getInt(this, tr("Go To Line"), tr("Line:"), 1, 1,
                                           jump_dialog_maximum(doc_->table.line_count()), 1, &accepted);
    if (accepted) jump_to_line_number(value);
}

bool TextView::arm_end_reveal() {
    // While the line index is built the last line's number is an estimate:
    // the caret is at the end by the byte size, and the view goes there again
    // when the count is final.
    if (doc_ && doc_->table.is_progressive()) feed_.follow_end(true);
    feed_.arm_end_reveal(rowcount_sweep_applicable() && feed_.sweep_counted() < line_count());
    return feed_.end_reveal_pending();
}

void TextView::toggle_bookmark_on_primary_line() {
    if (!doc_) return;
    decorations_.toggle_bookmark(line_of(input_.carets().primary().head));
}

void TextView::jump_to_bookmark(int direction) {
    if (!doc_) return;
    const std::optional<uint32_t> target =
        decorations_.bookmark_from(line_of(input_.carets().primary().head), direction);
    if (!target) return;
    input_.carets().reset_to(doc_->table.offset_of_line(*target));
    after_user_action(true);
}

void TextView::copy_selection_to_clipboard() {
    if (!doc_) return;
    std::string text;
    bool first = true;
    for (const Caret& caret : input_.carets().items) {
        if (!caret.has_selection()) continue;
        if (!first) text += '\n';
        first = false;
        text += doc_->table.substr(caret.start(), caret.end() - caret.start());
    }
    if (text.empty()) return;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                          QClipboard::Clipboard);
}

int TextView::pixel_x_at_col(const QString& line, int col) const {
    if (col < 1) return 0;
    const QFontMetrics metrics(font());
    if (col >= line.size()) return metrics.horizontalAdvance(line);
    return metrics.horizontalAdvance(line, col);
}

int TextView::col_at_pixel_x(const QString& line, int x) const {
    if (x < 1 || line.isEmpty()) return 0;
    const QFontMetrics metrics(font());
    const int length = static_cast<int>(std::min<qsizetype>(line.size(), INT_MAX));
    if (x >= metrics.horizontalAdvance(line)) return length;
    const auto advance = [&](int units) { return units < 1 ? 0 : metrics.horizontalAdvance(line, units); };
    int lo = 0;
    int hi = length;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (advance(mid) > x) {
            hi = mid - 1;
        } else {
            lo = mid;
        }
    }
    if (lo >= length) return lo;
    const int w0 = advance(lo);
    const int w1 = advance(lo + 1);
    return x - w0 > (w1 - w0) / 2 ? lo + 1 : lo;
}

QString TextView::expand_line(std::string_view utf8_line, int tab) {
    return expand_tabs(QString::fromUtf8(utf8_line.data(), static_cast<qsizetype>(utf8_line.size())), tab);
}

}  // namespace zun_app
