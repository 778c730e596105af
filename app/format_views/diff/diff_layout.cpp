#include "app/format_views/diff/diff_layout.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace zun_app {

namespace {

// The first hunk, in list order, whose range on one side holds a line: the
// line axis cut at every range's ends into pieces, each with its answer.
class FirstCover {
public:
    struct Range {
        int64_t begin, end;  // [begin, end)
        int32_t hunk;
    };

    explicit FirstCover(std::vector<Range> ranges) {
        std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
        std::vector<int64_t> cuts;
        cuts.reserve(2 * ranges.size());
        for (const Range& r : ranges) {
            cuts.push_back(r.begin);
            cuts.push_back(r.end);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

        // Sweep the cuts with the ranges open there, lowest hunk index on
        // top; a range is dropped lazily once the sweep passes its end.
        using Open = std::pair<int32_t, int64_t>;  // (hunk, end)
        std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
        size_t next = 0;
        starts_.reserve(cuts.size());
        owners_.reserve(cuts.size());
        for (const int64_t cut : cuts) {
            for (; next < ranges.size() && ranges[next].begin == cut; ++next) {
                open.emplace(ranges[next].hunk, ranges[next].end);
            }
            while (!open.empty() && open.top().second <= cut) open.pop();
            starts_.push_back(cut);
            owners_.push_back(open.empty() ? -1 : open.top().first);
        }
    }

    int32_t at(int64_t line) {
        // Rows mostly come in line order: try the piece of the last answer
        // and the one after it before searching.
        const auto holds = [&](size_t piece) {
            return piece < starts_.size() && starts_[piece] <= line &&
                   (piece + 1 == starts_.size() || line < starts_[piece + 1]);
        };
        if (!holds(hint_) && !holds(++hint_)) {
            const auto after = std::upper_bound(starts_.begin(), starts_.end(), line);
            if (after == starts_.begin()) {
                hint_ = 0;
                return -1;
            }
            hint_ = static_cast<size_t>(after - starts_.begin()) - 1;
        }
        return owners_[hint_];
    }

private:
    std::vector<int64_t> starts_;
    std::vector<int32_t> owners_;  // the answer from each start to the next
    size_t hint_ = 0;
};

}  // namespace

std::vector<int32_t> hunks_of_rows(std::span<const RowLines> rows, std::span<const HunkRange> hunks) {
    std::vector<FirstCover::Range> old_side, new_side;
    for (size_t i = 0; i < hunks.size(); ++i) {
        const HunkRange& h = hunks[i];
        const auto index = static_cast<int32_t>(i);
        if (h.new_count > 0) new_side.push_back({h.new_start, int64_t{h.new_start} + h.new_count, index});
        if (h.old_count > 0) old_side.push_back({h.old_start, int64_t{h.old_start} + h.old_count, index});
    }
    FirstCover by_new(std::move(new_side));
    FirstCover by_old(std::move(old_side));

    std::vector<int32_t> owners;
    owners.reserve(rows.size());
    for (const RowLines& row : rows) {
        if (row.right_line >= 1) {
            owners.push_back(by_new.at(row.right_line));
        } else if (row.left_line >= 1) {
            owners.push_back(by_old.at(row.left_line));
        } else {
            owners.push_back(-1);
        }
    }
    return owners;
}

std::vector<DiffItem> layout_items(std::span<const int32_t> hunk_of_row) {
    std::vector<DiffItem> items;
    items.reserve(hunk_of_row.size());
    int32_t last = -1;
    for (size_t row = 0; row < hunk_of_row.size(); ++row) {
        const int32_t hunk = hunk_of_row[row];
        if (hunk >= 0 && hunk != last) {
            items.push_back({kItemBand, hunk});
            last = hunk;
        }
        items.push_back({kItemRow, static_cast<int32_t>(row)});
    }
    return items;
}

}  // namespace zun_app
