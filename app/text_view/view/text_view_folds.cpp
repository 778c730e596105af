// The text view's collapsed folds: validated against the fold ranges of the
// moment, moved along with edits, opened around the caret, and handed to the
// layout manager; plus the widths of the gutter columns that depend on the
// document's size mode.
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

bool TextView::folding_active() const { return doc && doc->limits.folding; }

int TextView::breakpoint_col_width() const { return doc && doc->limits.breakpoints ? char_width : 0; }

int TextView::fold_marker_width() const {
    return folding_active() && fold_markers_on ? char_width : 0;
}

int TextView::diff_gutter_x0() const { return kGutterLeftMargin + breakpoint_col_width() + fold_marker_width(); }

editor::FoldView TextView::current_fold_view() {
    if (!doc) return editor::FoldView({}, 0);
    const uint32_t lines = doc->table.line_count();
    if (!doc->limits.folding) return editor::FoldView({}, lines);
    if (collapsed_dirty) {
        // While ranges for the current text are awaited, folds the old ranges
        // no longer know survive; fresh ranges drop them.
        const bool keep = structural_folds.supplied() && folds_stale;
        std::vector<editor::FoldRange> valid;
        valid.reserve(collapsed.size());
        for (const editor::FoldRange& entry : collapsed) {
            if (const auto found = structural_folds.range_at(doc->table, entry.header, kFoldIndentWidth)) {
                valid.push_back(*found);
            } else if (keep) {
                valid.push_back(entry);
            }
        }
        collapsed = std::move(valid);
        collapsed_dirty = false;
    }
    return editor::FoldView(collapsed, lines);
}

void TextView::remap_collapsed_for_change(const editor::Document::Change& change) {
    if (collapsed.empty()) return;
    if (change.kind == editor::Document::Change::kReset) {
        collapsed.clear();
        return;
    }
    const auto n = static_cast<int64_t>(std::count(change.text.begin(), change.text.end(), '\n'));
    if (n == 0) return;
    const bool erase = change.kind == editor::Document::Change::kErase;
    const int64_t delta = erase ? -n : n;
    const int64_t at = line_of(change.offset);
    constexpr int64_t kMaxLine = std::numeric_limits<uint32_t>::max();
    std::vector<editor::FoldRange> moved;
    moved.reserve(collapsed.size());
    for (const editor::FoldRange& entry : collapsed) {
        int64_t header = entry.header;
        int64_t last = entry.last;
        // A fold whose header line was erased is gone; moving it up would
        // collapse whatever fold now starts there.
        if (erase && header > at && header <= at + n) continue;
        const bool ended_above = last < at;
        if (header > at) header += delta;
        // An end inside the erased lines stays at the edit's line.
        if (last >= at) last = std::max(last + delta, at);
        if (!(ended_above && last >= header)) last = std::max(header, last);
        moved.push_back({static_cast<uint32_t>(std::clamp<int64_t>(header, 0, kMaxLine)),
                         static_cast<uint32_t>(std::clamp<int64_t>(last, 0, kMaxLine))});
    }
    collapsed = std::move(moved);
}

bool TextView::auto_expand_caret() {
    if (!doc || !doc->limits.folding || collapsed.empty()) return false;
    const uint64_t line = line_of(carets.primary().head);
    const size_t before = collapsed.size();
    std::erase_if(collapsed, [&](const editor::FoldRange& r) { return uint64_t{r.header} + 1 <= line && line <= r.last; });
    return collapsed.size() != before;
}

void TextView::push_fold_view_to_layout() {
    if (!layout) return;
    const editor::FoldView view = current_fold_view();
    if (layout->set_fold_view(&view)) request_tick();
}

void TextView::set_structural_folds(std::vector<editor::FoldRange> ranges, uint64_t version) {
    const bool was_supplied = structural_folds.supplied();
    structural_folds = editor::FoldSource(std::move(ranges));
    if (!was_supplied) collapsed.clear();
    folds_stale = version != edit_version;
    collapsed_dirty = true;
    push_fold_view_to_layout();
    recompute_scrollbars();
    viewport()->update();
}

void TextView::clear_structural_folds() {
    if (!structural_folds.supplied()) return;
    structural_folds = editor::FoldSource();
    collapsed.clear();
    collapsed_dirty = true;
    push_fold_view_to_layout();
    recompute_scrollbars();
    viewport()->update();
}

void TextView::toggle_fold_for_header(uint32_t line, bool from_gutter) {
    if (!doc) return;
    current_fold_view();
    const auto open = std::find_if(collapsed.begin(), collapsed.end(),
                                   [&](const editor::FoldRange& r) { return r.header == line; });
    if (open != collapsed.end()) {
        collapsed.erase(open);
    } else if (const auto fold = structural_folds.range_at(doc->table, line, kFoldIndentWidth)) {
        collapsed.push_back(*fold);
        // Carets in the hidden body would be lost from sight: they go to the
        // start of the header line.
        const uint64_t header_start = doc->table.offset_of_line(fold->header);
        carets.apply_per_caret([&](Caret& caret) {
            const uint32_t head_line = line_of(caret.head);
            if (head_line > fold->header && head_line <= fold->last) caret = Caret::at(header_start);
        });
        carets.normalize_and_dedup();
        if (controller) controller->on_caret_moved_externally();
    }
    push_fold_view_to_layout();
    recompute_scrollbars();
    after_user_action(!from_gutter);
}

void TextView::toggle_fold_at_caret() {
    if (!folding_active()) return;
    const uint32_t line = line_of(carets.primary().head);
    const editor::FoldView view = current_fold_view();
    if (structural_folds.is_header(doc->table, line, kFoldIndentWidth)) {
        toggle_fold_for_header(line, false);
    } else if (const auto closed = view.enclosing(line)) {
        toggle_fold_for_header(closed->header, false);
    } else if (const auto fold = structural_folds.enclosing(doc->table, line, kFoldIndentWidth)) {
        toggle_fold_for_header(fold->header, false);
    }
}

}  // namespace zun_app
