// The number of visual rows of every document line, summed in a Fenwick tree
// so that rows above a line and the line showing a row are both found in
// O(log n), also for documents of many millions of lines. The tree sums
// blocks of lines; the last step scans one block of counts, which keeps
// queries on huge documents within a few cache misses.
//
// While every line counts exactly one row (wrap off, or no line known to
// wrap, and nothing folded) the index is uniform: it holds the line count
// only, so a document of a hundred million lines costs no memory here. The
// first count other than one turns it into the stored form. Owned by the
// layout manager and used on its thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace editor::layout {

class VisualLineIndex {
public:
    // Copies the row counts (0 for a line hidden in a fold) and rebuilds.
    void reset(std::vector<int32_t> rows);
    // `lines` lines of one row each, with no per-line storage.
    void reset_uniform(size_t lines);
    // Sets one line's count; a line at or beyond the end is ignored.
    void update(uint32_t line, int count);
    // Replaces the `removed` entries from `line` on (clamped to the end) with
    // `inserted`. Entries before `line`'s block keep their tree sums; the
    // rest of the tree is rebuilt from block sums in O(blocks) plus one pass
    // over the lines from that block on.
    void splice(uint32_t line, size_t removed, const std::vector<int32_t>& inserted);

    size_t line_count() const { return uniform_ ? uniform_lines_ : rows_.size(); }
    // Every line counts one row and none is stored.
    bool is_uniform() const { return uniform_; }
    // Bytes of heap held for the counts and the tree.
    uint64_t memory_bytes() const;
    // 0 beyond the end.
    int row_count(uint32_t line) const;
    // Sum of the counts of the lines before `line`; past the end, all rows.
    uint64_t visual_lines_before(uint32_t line) const;
    // The line that shows visual row `row`: line 0 for a negative row or an
    // empty index, the last line for a row past the end; hidden lines are
    // never the answer while a visible one follows.
    uint32_t paragraph_at_visual_line(int row) const;
    // Sum of all counts, saturated to the 32-bit range.
    uint32_t total_rows() const { return total_rows_; }

private:
    static constexpr size_t kBlockLines = 64;

    // Fenwick operations over blocks (1-based block index).
    void bit_add(size_t index, int64_t delta);
    int64_t bit_prefix(size_t index) const;
    void set_total(int64_t total);
    // Rebuilds the tree entries of blocks from `first_block` (0-based) on.
    void rebuild_tree_from(size_t first_block);
    // Leaves the uniform form: stores a count of one for every line.
    void materialize();

    std::vector<int32_t> rows_;
    // tree_[i] sums the blocks of its binary range ending at block i - 1.
    std::vector<int64_t> tree_;
    int64_t sum_ = 0;
    uint32_t total_rows_ = 0;
    bool uniform_ = false;
    size_t uniform_lines_ = 0;
};

}  // namespace editor::layout
