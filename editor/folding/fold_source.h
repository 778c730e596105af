// Where fold ranges come from: the ranges a syntax plug-in supplied for the
// document's structure, or, when none were supplied, its indentation.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/folding/fold_range.h"

namespace editor {

class PieceTable;

class FoldSource {
public:
    // Answers from indentation.
    FoldSource() = default;
    // Answers only from these ranges, even when there are none. Empty ranges
    // are dropped, and of ranges sharing a header the longest is kept.
    explicit FoldSource(std::vector<FoldRange> ranges);

    bool supplied() const { return supplied_; }
    // Sorted by header, one per header.
    const std::vector<FoldRange>& ranges() const { return ranges_; }

    // The supplied range headed by the line, or null.
    const FoldRange* find_header(uint32_t line) const;
    bool is_header(const PieceTable& table, uint32_t line, int tab_width) const;
    std::optional<FoldRange> range_at(const PieceTable& table, uint32_t line, int tab_width) const;
    // The innermost range whose body holds the line.
    std::optional<FoldRange> enclosing(const PieceTable& table, uint32_t line, int tab_width) const;

private:
    std::vector<FoldRange> ranges_;
    bool supplied_ = false;
};

}  // namespace editor
