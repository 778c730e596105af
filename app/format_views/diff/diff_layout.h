// The vertical sequence of the diff body: which hunk each row belongs to, and
// a band before each run of one hunk's rows. A row belongs to the first hunk,
// in list order, whose new-side range holds its new-side line, or, for a row
// with no new-side line, whose old-side range holds its old-side line. Found
// by binary search over the ranges swept once, so a diff of many rows and
// hunks costs (rows + hunks) x log(hunks), in whatever order the provider
// lists or overlaps its hunks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zun_app {

// A row's line numbers, and a hunk's ranges, as the layout reads them.
struct RowLines {
    int32_t left_line = 0;
    int32_t right_line = 0;
};
struct HunkRange {
    int32_t old_start = 0;
    int32_t old_count = 0;
    int32_t new_start = 0;
    int32_t new_count = 0;
};

inline constexpr int32_t kItemRow = 0;
inline constexpr int32_t kItemBand = 1;

// A row (index: the row) or a hunk band (index: the hunk).
struct DiffItem {
    int32_t kind = kItemRow;
    int32_t index = 0;

    bool operator==(const DiffItem&) const = default;
};

// For each row its hunk's index, or -1.
std::vector<int32_t> hunks_of_rows(std::span<const RowLines> rows, std::span<const HunkRange> hunks);

// The rows in order, each run of one hunk's rows led by that hunk's band;
// rows of no hunk between two runs of the same hunk bring no second band.
std::vector<DiffItem> layout_items(std::span<const int32_t> hunk_of_row);

}  // namespace zun_app
