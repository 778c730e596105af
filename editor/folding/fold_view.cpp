#include "editor/folding/fold_view.h"

#include <algorithm>
#include <limits>

namespace editor {

FoldView::FoldView(std::vector<FoldRange> collapsed, uint32_t line_count)
    : folds_(std::move(collapsed)), line_count_(line_count) {
    std::sort(folds_.begin(), folds_.end(), [](const FoldRange& a, const FoldRange& b) {
        return a.header != b.header ? a.header < b.header : a.last < b.last;
    });
    std::vector<Hidden> candidates;
    if (line_count > 0) {
        for (const FoldRange& fold : folds_) {
            const uint64_t first = static_cast<uint64_t>(fold.header) + 1;
            const uint64_t last = std::min<uint64_t>(fold.last, line_count - 1);
            if (first > last) continue;
            candidates.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(last)});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Hidden& a, const Hidden& b) { return a.first < b.first; });
    for (const Hidden& span : candidates) {
        if (!hidden_.empty() && static_cast<uint64_t>(span.first) <= static_cast<uint64_t>(hidden_.back().last) + 1) {
            hidden_.back().last = std::max(hidden_.back().last, span.last);
        } else {
            hidden_.push_back(span);
        }
    }
    uint64_t hidden_total = 0;
    hidden_before_.reserve(hidden_.size() + 1);
    for (const Hidden& span : hidden_) {
        hidden_before_.push_back(hidden_total);
        hidden_total += static_cast<uint64_t>(span.last) - span.first + 1;
    }
    hidden_before_.push_back(hidden_total);
    visible_rows_ = line_count > hidden_total ? static_cast<uint32_t>(line_count - hidden_total) : 0;
}

bool FoldView::is_hidden(uint32_t line) const {
    auto after = std::upper_bound(hidden_.begin(), hidden_.end(), line,
                                  [](uint32_t value, const Hidden& span) { return value < span.first; });
    return after != hidden_.begin() && line <= std::prev(after)->last;
}

uint32_t FoldView::doc_line_at(int row) const {
    const uint64_t r = row > 0 ? static_cast<uint64_t>(row) : 0;
    // The first span with more visible lines before it than the row: every
    // span before it lies wholly above the row's line.
    size_t lo = 0, hi = hidden_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const uint64_t visible_before = hidden_[mid].first - hidden_before_[mid];
        if (visible_before > r) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    const uint64_t line = r + hidden_before_[lo];
    return static_cast<uint32_t>(std::min<uint64_t>(line, std::numeric_limits<uint32_t>::max()));
}

uint32_t FoldView::visible_row_of(uint32_t line) const {
    // The first span that ends at or after the line.
    auto it = std::lower_bound(hidden_.begin(), hidden_.end(), line,
                               [](const Hidden& span, uint32_t value) { return span.last < value; });
    const uint64_t hidden_above = hidden_before_[static_cast<size_t>(it - hidden_.begin())];
    if (it != hidden_.end() && line >= it->first) return static_cast<uint32_t>(it->first - 1 - hidden_above);
    return static_cast<uint32_t>(line - hidden_above);
}

std::optional<FoldRange> FoldView::enclosing(uint32_t line) const {
    for (const FoldRange& fold : folds_) {
        if (fold.header >= line) break;
        if (line <= fold.last) return fold;
    }
    return std::nullopt;
}

bool FoldView::same_folds_as(const FoldView& other) const {
    return hidden_ == other.hidden_ && folds_ == other.folds_;
}

}  // namespace editor
