// The collapsed folds of one view: which document lines they hide and how
// document lines map to visible rows. A plain value, rebuilt whenever the
// user folds or unfolds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/folding/fold_range.h"

namespace editor {

class FoldView {
public:
    // A span of hidden document lines.
    struct Hidden {
        uint32_t first = 0;
        uint32_t last = 0;

        friend bool operator==(const Hidden&, const Hidden&) = default;
    };

    FoldView() = default;
    // Bodies are clipped to the document; overlapping, nested and adjacent
    // bodies merge into one span.
    FoldView(std::vector<FoldRange> collapsed, uint32_t line_count);

    // Sorted by first; disjoint and never adjacent.
    const std::vector<Hidden>& hidden() const { return hidden_; }
    // The collapsed folds, sorted by header.
    const std::vector<FoldRange>& folds() const { return folds_; }
    uint32_t line_count() const { return line_count_; }
    uint32_t visible_rows() const { return visible_rows_; }

    bool is_hidden(uint32_t line) const;
    // The document line on a visible row (a negative row counts as row 0).
    uint32_t doc_line_at(int row) const;
    // The visible row of a line; a hidden line gets the row of the visible
    // line just above its span, the fold's header.
    uint32_t visible_row_of(uint32_t line) const;
    // The outermost collapsed fold whose body holds the line.
    std::optional<FoldRange> enclosing(uint32_t line) const;
    bool same_folds_as(const FoldView& other) const;

private:
    std::vector<Hidden> hidden_;
    std::vector<FoldRange> folds_;
    uint32_t line_count_ = 0;
    uint32_t visible_rows_ = 0;
    // hidden_before_[k]: lines hidden by the spans before span k.
    std::vector<uint64_t> hidden_before_;
};

}  // namespace editor
