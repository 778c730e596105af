// The text view's collapsed folds: validated against the fold ranges of the
// moment, moved along with edits, opened around the caret, and handed to the
// layout manager; plus the widths of the gutter columns that depend on the
// document's size mode.
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "app/text_view/text_view.h"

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

}  // namespace zun_app
