#include "editor/folding/fold_source.h"

#include <algorithm>

#include "editor/folding/indent_folds.h"
#include "editor/buffer/piece_table.h"

namespace editor {

FoldSource::FoldSource(std::vector<FoldRange> ranges) : ranges_(std::move(ranges)), supplied_(true) {
    std::erase_if(ranges_, [](const FoldRange& r) { return r.last <= r.header; });
    std::sort(ranges_.begin(), ranges_.end(), [](const FoldRange& a, const FoldRange& b) {
        return a.header != b.header ? a.header < b.header : a.last > b.last;
    });
    ranges_.erase(std::unique(ranges_.begin(), ranges_.end(),
                              [](const FoldRange& a, const FoldRange& b) { return a.header == b.header; }),
                  ranges_.end());
}

const FoldRange* FoldSource::find_header(uint32_t line) const {
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), line,
                               [](const FoldRange& r, uint32_t value) { return r.header < value; });
    return it != ranges_.end() && it->header == line ? &*it : nullptr;
}

bool FoldSource::is_header(const PieceTable& table, uint32_t line, int tab_width) const {
    if (!supplied_) return is_fold_header(table, line, tab_width);
    return line < table.line_count() && find_header(line) != nullptr;
}

std::optional<FoldRange> FoldSource::range_at(const PieceTable& table, uint32_t line, int tab_width) const {
    if (!supplied_) return fold_range_at(table, line, tab_width);
    if (line >= table.line_count()) return std::nullopt;
    const FoldRange* range = find_header(line);
    if (range == nullptr) return std::nullopt;
    return *range;
}

std::optional<FoldRange> FoldSource::enclosing(const PieceTable& table, uint32_t line, int tab_width) const {
    if (!supplied_) return enclosing_fold_range(table, line, tab_width);
    if (line >= table.line_count()) return std::nullopt;
    // Ranges headed at or after the line cannot hold it; from the largest
    // header below it down, the first that reaches the line is the innermost.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), line,
                               [](const FoldRange& r, uint32_t value) { return r.header < value; });
    while (it != ranges_.begin()) {
        --it;
        if (line <= it->last) return *it;
    }
    return std::nullopt;
}

}  // namespace editor
