#include "app/text_view/view/state/fold_state.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/text_view/view/state/state_checks.h"

namespace zun_app {

editor::FoldView FoldState::view_of(const editor::Document& document) {
    const uint32_t lines = document.table.line_count();
    if (!document.limits.folding) return editor::FoldView({}, lines);
    if (unchecked_) {
        // While ranges for the current text are awaited, folds the old ranges
        // no longer know survive; fresh ranges drop them.
        const bool keep = source_.supplied() && stale_;
        std::vector<editor::FoldRange> valid;
        valid.reserve(collapsed_.size());
        for (const editor::FoldRange& entry : collapsed_) {
            if (const auto found = source_.range_at(document.table, entry.header, kIndentWidth)) {
                valid.push_back(*found);
            } else if (keep) {
                valid.push_back(entry);
            }
        }
        collapsed_ = std::move(valid);
        unchecked_ = false;
    }
    return editor::FoldView(collapsed_, lines);
}

void FoldState::on_text_changed(const editor::Document::Change& change, const editor::PieceTable& table) {
    unchecked_ = true;
    stale_ = true;
    bump(edit_version_, "the edit version");
    if (collapsed_.empty()) return;
    if (change.kind == editor::Document::Change::kReset) {
        collapsed_.clear();
        return;
    }
    const auto n = static_cast<int64_t>(std::count(change.text.begin(), change.text.end(), '\n'));
    if (n == 0) return;
    const bool erase = change.kind == editor::Document::Change::kErase;
    const int64_t delta = erase ? -n : n;
    // Looked up only here: a command at many carets changes the text once per caret.
    const int64_t at = table.line_at(change.offset);
    constexpr int64_t kMaxLine = std::numeric_limits<uint32_t>::max();
    std::vector<editor::FoldRange> moved;
    moved.reserve(collapsed_.size());
    for (const editor::FoldRange& entry : collapsed_) {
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
    collapsed_ = std::move(moved);
}

bool FoldState::open_around(uint64_t line) {
    const size_t before = collapsed_.size();
    std::erase_if(collapsed_,
                  [&](const editor::FoldRange& r) { return uint64_t{r.header} + 1 <= line && line <= r.last; });
    return collapsed_.size() != before;
}

void FoldState::set_supplied(std::vector<editor::FoldRange> ranges, uint64_t version) {
    const bool was_supplied = source_.supplied();
    source_ = editor::FoldSource(std::move(ranges));
    if (!was_supplied) collapsed_.clear();
    stale_ = version != edit_version_;
    unchecked_ = true;
}

bool FoldState::clear_supplied() {
    if (!source_.supplied()) return false;
    source_ = editor::FoldSource();
    collapsed_.clear();
    unchecked_ = true;
    return true;
}

void FoldState::collapse(const editor::FoldRange& fold) {
    collapsed_.push_back(fold);
    unchecked_ = true;
}

bool FoldState::open(uint32_t header) {
    const auto at = std::find_if(collapsed_.begin(), collapsed_.end(),
                                 [&](const editor::FoldRange& r) { return r.header == header; });
    if (at == collapsed_.end()) return false;
    collapsed_.erase(at);
    return true;
}

void FoldState::reset() {
    collapsed_.clear();
    unchecked_ = true;
    source_ = editor::FoldSource();
}

bool FoldState::is_collapsed(uint32_t header) const {
    return std::any_of(collapsed_.begin(), collapsed_.end(),
                       [&](const editor::FoldRange& r) { return r.header == header; });
}

}  // namespace zun_app
