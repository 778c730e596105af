#include "editor/layout/visual_line_index.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace editor::layout {

void VisualLineIndex::reset(std::vector<int32_t> rows) {
    uniform_ = false;
    uniform_lines_ = 0;
    rows_ = std::move(rows);
    const size_t blocks = (rows_.size() + kBlockLines - 1) / kBlockLines;
    tree_.assign(blocks + 1, 0);
    int64_t total = 0;
    for (size_t line = 0; line < rows_.size(); ++line) {
        tree_[line / kBlockLines + 1] += rows_[line];
        total += rows_[line];
    }
    // Linear build: every entry passes its sum on to the entry that covers it.
    for (size_t i = 1; i < tree_.size(); ++i) {
        const size_t parent = i + (i & (~i + 1));
        if (parent < tree_.size()) tree_[parent] += tree_[i];
    }
    set_total(total);
}

void VisualLineIndex::reset_uniform(size_t lines) {
    std::vector<int32_t>().swap(rows_);
    std::vector<int64_t>().swap(tree_);
    uniform_ = true;
    uniform_lines_ = lines;
    set_total(static_cast<int64_t>(std::min<size_t>(lines, std::numeric_limits<int64_t>::max())));
}

void VisualLineIndex::materialize() {
    if (!uniform_) return;
    reset(std::vector<int32_t>(uniform_lines_, 1));
}

uint64_t VisualLineIndex::memory_bytes() const {
    return rows_.capacity() * sizeof(int32_t) + tree_.capacity() * sizeof(int64_t);
}

void VisualLineIndex::update(uint32_t line, int count) {
    if (line >= line_count()) return;
    if (uniform_) {
        if (count == 1) return;
        materialize();
    }
    const int64_t delta = static_cast<int64_t>(count) - rows_[line];
    rows_[line] = count;
    bit_add(line / kBlockLines + 1, delta);
    set_total(sum_ + delta);
}

void VisualLineIndex::splice(uint32_t line, size_t removed, const std::vector<int32_t>& inserted) {
    if (uniform_) {
        if (std::all_of(inserted.begin(), inserted.end(), [](int32_t rows) { return rows == 1; })) {
            const size_t at = std::min<size_t>(line, uniform_lines_);
            const size_t gone = std::min(removed, uniform_lines_ - at);
            reset_uniform(uniform_lines_ - gone + inserted.size());
            return;
        }
        materialize();
    }
    const size_t at = std::min<size_t>(line, rows_.size());
    const size_t gone = std::min(removed, rows_.size() - at);
    if (gone == 0 && inserted.empty()) return;
    const auto first = rows_.begin() + static_cast<std::ptrdiff_t>(at);
    const size_t kept = std::min(gone, inserted.size());
    std::copy_n(inserted.begin(), kept, first);
    if (gone > kept) {
        rows_.erase(first + static_cast<std::ptrdiff_t>(kept), first + static_cast<std::ptrdiff_t>(gone));
    } else {
        rows_.insert(first + static_cast<std::ptrdiff_t>(kept), inserted.begin() + static_cast<std::ptrdiff_t>(kept),
                     inserted.end());
    }
    rebuild_tree_from(at / kBlockLines);
}

void VisualLineIndex::rebuild_tree_from(size_t first_block) {
    const size_t blocks = (rows_.size() + kBlockLines - 1) / kBlockLines;
    tree_.resize(blocks + 1, 0);
    // Entry i sums block i - 1 and the entries i - 1, i - 2, i - 4, ... below
    // its lowest set bit; those below first_block + 1 are still right.
    for (size_t i = first_block + 1; i <= blocks; ++i) {
        const size_t begin = (i - 1) * kBlockLines;
        const size_t end = std::min(rows_.size(), begin + kBlockLines);
        int64_t sum = 0;
        for (size_t k = begin; k < end; ++k) sum += rows_[k];
        const size_t low = i & (~i + 1);
        for (size_t step = 1; step < low; step <<= 1) sum += tree_[i - step];
        tree_[i] = sum;
    }
    set_total(bit_prefix(blocks));
}

int VisualLineIndex::row_count(uint32_t line) const {
    if (uniform_) return line < uniform_lines_ ? 1 : 0;
    return line < rows_.size() ? rows_[line] : 0;
}

uint64_t VisualLineIndex::visual_lines_before(uint32_t line) const {
    if (uniform_) return std::min<uint64_t>(line, uniform_lines_);
    const size_t end = std::min<size_t>(line, rows_.size());
    const size_t block = end / kBlockLines;
    int64_t sum = bit_prefix(block);
    for (size_t k = block * kBlockLines; k < end; ++k) sum += rows_[k];
    return sum > 0 ? static_cast<uint64_t>(sum) : 0;
}

uint32_t VisualLineIndex::paragraph_at_visual_line(int row) const {
    const size_t n = line_count();
    if (row < 0 || n == 0) return 0;
    const auto clamp_line = [](size_t line) {
        return static_cast<uint32_t>(std::min<size_t>(line, std::numeric_limits<uint32_t>::max()));
    };
    if (uniform_) return clamp_line(std::min<size_t>(static_cast<size_t>(row), n - 1));
    // Descend to the number of leading blocks whose rows all lie at or before
    // `row`, then walk the next block line by line.
    size_t pos = 0;
    int64_t rem = row;
    for (size_t step = std::bit_floor(tree_.size()); step > 0; step >>= 1) {
        if (pos + step < tree_.size() && tree_[pos + step] <= rem) {
            pos += step;
            rem -= tree_[pos];
        }
    }
    size_t line = pos * kBlockLines;
    const size_t block_end = std::min(n, line + kBlockLines);
    for (; line < block_end; ++line) {
        if (rem < rows_[line]) break;
        rem -= rows_[line];
    }
    if (line >= n) return clamp_line(n - 1);
    // Lines hidden in a fold (0 rows) never show a row.
    while (line < n && rows_[line] <= 0) ++line;
    return clamp_line(line < n ? line : n - 1);
}

void VisualLineIndex::bit_add(size_t index, int64_t delta) {
    for (; index < tree_.size(); index += index & (~index + 1)) tree_[index] += delta;
}

int64_t VisualLineIndex::bit_prefix(size_t index) const {
    int64_t sum = 0;
    for (; index > 0; index &= index - 1) sum += tree_[index];
    return sum;
}

void VisualLineIndex::set_total(int64_t total) {
    sum_ = total;
    total_rows_ = static_cast<uint32_t>(std::clamp<int64_t>(total, 0, std::numeric_limits<uint32_t>::max()));
}

}  // namespace editor::layout
