// While a mapped file is still being indexed, lines past the indexed prefix
// have estimated numbers. The blocks under the rows in view are scanned
// before a frame is drawn, so that each row shows one whole real line; and
// whenever the index grows, the view stays on the text it showed (or at the
// end it was sent to) and drops what it laid out for renumbered lines.
#include "app/text_view/view/text_view.h"

#include <QScrollBar>

#include <algorithm>

#include "editor/document/document.h"
#include "editor/layout/layout_manager.h"

namespace zun_app {

namespace {

// Blocks scanned for one frame at most; the rows in view span far fewer.
constexpr uint64_t kBlocksPerFrame = 4;
// Rounds of scanning for one frame: a scan renumbers the lines, so the rows
// in view may then fall on another block.
constexpr int kRoundsPerFrame = 3;

}  // namespace

bool TextView::tail_in_view() const {
    const editor::PieceTable& table = doc_->table;
    const uint64_t last = uint64_t{first_visible_line()} + uint64_t(visible_line_count()) + 1;
    return !table.line_index().exact_offset_of_line(std::min<uint64_t>(last, table.line_count())).has_value();
}

void TextView::index_blocks_in_view() {
    if (!doc_ || !layout_) return;
    for (int round = 0; round < kRoundsPerFrame && doc_->table.is_progressive(); ++round) {
        const editor::PieceTable& table = doc_->table;
        const uint32_t top = first_visible_line();
        const int value = verticalScrollBar()->value();
        tail_anchor_ = TailAnchor{value, table.offset_of_line(top), value - layout_->first_visual_row_of(top)};
        if (!tail_in_view()) return;
        tail_drawn_ = true;
        const uint32_t lines = table.line_count();
        const auto bottom = static_cast<uint32_t>(
            std::min<uint64_t>(uint64_t{top} + uint64_t(visible_line_count()) + 1, lines > 0 ? lines - 1 : 0));
        // The change it sends keeps the view on the anchor's text.
        if (!doc_->index_range_now(tail_anchor_->offset, table.next_line_start(bottom), kBlocksPerFrame)) return;
    }
}

void TextView::keep_view_on_its_text() {
    QScrollBar* vertical = verticalScrollBar();
    if (!layout_) {
        recompute_scrollbars();
        return;
    }
    // Where the view is held is decided before the range changes: a range
    // that shrinks under the value moves it to the end without the user.
    const Caret& primary = input_.carets().primary();
    const bool at_end = feed_.following_end() && primary.head >= doc_->table.size();
    const bool at_bottom = feed_.stuck_to_bottom();
    const bool anchored = tail_anchor_ && vertical->value() == tail_anchor_->value;
    if (layout_->row_index().line_count() != doc_->table.line_count()) {
        // The estimated count changed: the rows follow it, so that the end
        // stays reachable.
        tail_drawn_ = false;
        layout_->on_line_count_changed();
        renderer_.drop_all();
    } else if (tail_drawn_) {
        // Lines past the prefix may have been renumbered: what was laid out
        // for a line number may be another line's text now.
        tail_drawn_ = false;
        layout_->invalidate_all_layouts();
        renderer_.drop_all();
    }
    recompute_scrollbars();
    if (at_end) {
        ensure_visible(primary);
    } else if (at_bottom) {
        vertical->setValue(vertical->maximum());
    } else if (anchored) {
        // Not scrolled since the last frame: the same text stays on top.
        const uint32_t line = doc_->table.line_at(tail_anchor_->offset);
        vertical->setValue(layout_->first_visual_row_of(line) + tail_anchor_->rows_into_line);
        tail_anchor_->value = vertical->value();
    }
    feed_.stick_to_bottom(at_bottom);
}

}  // namespace zun_app
