// Where the line feeds lie in a piece table's two buffers: every LF of the
// original, grouped in fixed-size blocks that may arrive in any order, and
// every LF of the added buffer. Until all blocks have arrived, line questions
// are answered exactly inside the leading run of complete blocks; beyond it
// every block not yet scanned is taken to hold LFs at the density of the
// scanned ones, spread evenly, and a scanned block holds its real LFs (their
// line numbers still estimated, their places exact).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/buffer/buffer_kind.h"

namespace editor {

inline constexpr uint64_t kIndexBlockSize = 1u << 20;  // 1 MiB

// The LF positions of one scanned block, relative to the block's first byte.
struct BlockNewlines {
    std::vector<uint32_t> offsets;
};

// Offsets of every LF in `bytes`, relative to their start (memchr scan).
BlockNewlines scan_block(std::string_view bytes);
// The same scan into `offsets` (cleared first). Only memchr reads `bytes`, so
// a read fault of mapped bytes never interrupts the vector mid-change.
void scan_block_into(std::string_view bytes, std::vector<uint32_t>& offsets);

class BufferLineIndex {
public:
    BufferLineIndex() = default;
    // A moved-from index is left cleared.
    BufferLineIndex(BufferLineIndex&&) noexcept;
    BufferLineIndex& operator=(BufferLineIndex&&) noexcept;
    BufferLineIndex(const BufferLineIndex&) = delete;
    BufferLineIndex& operator=(const BufferLineIndex&) = delete;

    // Resets for an original of `total_size` bytes cut into `block_size`
    // blocks (0 means 1 MiB); also empties the added buffer's LFs.
    void begin_progressive(uint64_t total_size, uint64_t block_size);
    // Stores one block; false (and no change) for an invalid or repeated block.
    bool ingest_block(uint64_t block, const BlockNewlines& newlines);
    // Scans and ingests the whole original synchronously.
    void scan_original(std::string_view bytes);
    static BufferLineIndex from_complete_blocks(uint64_t total_size, uint64_t block_size,
                                                const std::vector<std::vector<uint32_t>>& blocks);
    std::vector<uint32_t> block_local_offsets(uint64_t block) const;

    bool is_complete() const { return complete_; }
    bool is_block_done(uint64_t block) const { return block < block_done_.size() && block_done_[block] != 0; }
    uint64_t total_size() const { return total_size_; }
    uint64_t block_size() const { return block_size_; }
    uint64_t block_count() const { return block_done_.size(); }
    uint64_t blocks_done() const { return blocks_done_; }

    uint64_t exact_original_newline_count() const;
    uint64_t progressive_line_count() const;
    std::optional<uint64_t> exact_offset_of_line(uint64_t line) const;
    uint64_t estimate_offset_of_line(uint64_t line) const;
    uint64_t line_at_offset(uint64_t offset) const;

    // Real line starts around an estimate, so that a line drawn from one
    // never begins inside another line or character. The starts are those
    // after an LF, offset 0, and, inside a run of LF-free blocks (one line
    // longer than a block), each block boundary following a block with no
    // LF, which bounds the search to two blocks. Scanned blocks answer from
    // their LFs, the others from `original` (the original's bytes, which may
    // be a mapping: the caller guards the read). The smallest start at or
    // after `offset`, or the total size when none follows:
    uint64_t line_start_at_or_after(uint64_t offset, std::string_view original) const;
    // and the largest at or before it (never the total size unless a line
    // starts there). With these, line L starts at
    // line_start_at_or_after(estimate_offset_of_line(L)) and offset o lies on
    // line line_at_offset(line_start_at_or_before(o)): the two agree, as the
    // unsnapped pair does.
    uint64_t line_start_at_or_before(uint64_t offset, std::string_view original) const;

    void on_appended_to_added(std::string_view bytes, uint64_t base);
    uint64_t count_newlines_in_range(BufferKind kind, uint64_t start, uint64_t length) const;
    std::optional<uint64_t> nth_newline_in_range(BufferKind kind, uint64_t start, uint64_t length,
                                                 uint64_t n) const;

    void clear();

    // Bytes of heap held by the index: the LF offsets of both buffers plus
    // the per-block bookkeeping (for memory figures).
    uint64_t memory_bytes() const;

private:
    // Stores one block's LFs (block-relative) and updates every count; the
    // caller has checked that `block` is valid and not yet done.
    void store_block(uint64_t block, const uint32_t* offsets, size_t count);
    // LFs in the done blocks before `block` (block may equal block_count()).
    uint64_t prefix(uint64_t block) const { return block <= prefix_valid_ ? prefix_counts_[block] : known_; }
    // Done blocks before `block`.
    uint64_t done_before(uint64_t block) const { return block <= prefix_valid_ ? prefix_done_[block] : blocks_done_; }
    // LFs, real and estimated, before `block`: those of the done blocks plus
    // the density of the done blocks times the bytes not yet scanned.
    uint64_t lfs_before(uint64_t block) const;
    // The block holding LF number `n` (0-based) of the estimated sequence;
    // block_count() when the estimate holds no such LF.
    uint64_t block_of_lf(uint64_t n) const;
    uint64_t block_length(uint64_t block) const { return block_start(block + 1) - block_start(block); }
    // The first LF at or after `from` / the last one below `below` inside
    // `block`, from its LFs when done, else from `original`.
    std::optional<uint64_t> first_lf_from(uint64_t block, uint64_t from, std::string_view original) const;
    std::optional<uint64_t> last_lf_below(uint64_t block, uint64_t below, std::string_view original) const;
    uint64_t block_start(uint64_t block) const;
    // Number of LFs of done block `block` that lie below `offset`.
    uint64_t block_count_below(uint64_t block, uint64_t offset) const;
    // Bytes covered exactly by the leading done blocks.
    uint64_t exact_prefix_end() const;

    std::vector<uint64_t> added_newlines_;
    uint64_t total_size_ = 0;
    uint64_t block_size_ = 0;
    std::vector<std::vector<uint64_t>> block_newlines_;
    std::vector<uint8_t> block_done_;
    // prefix_counts_[i] = LFs of the done blocks before block i. Entries above
    // prefix_valid_ (one past the highest done block) all equal known_ and are
    // not kept up to date, so that blocks arriving in order cost O(1) each.
    std::vector<uint64_t> prefix_counts_;
    // prefix_done_[i] = done blocks before block i, kept like prefix_counts_.
    std::vector<uint64_t> prefix_done_;
    uint64_t prefix_valid_ = 0;
    uint64_t known_ = 0;           // LFs in all done blocks
    uint64_t leading_done_ = 0;    // blocks 0 .. leading_done_-1 are all done
    uint64_t blocks_done_ = 0;
    uint64_t done_bytes_ = 0;      // bytes of the done blocks
    bool complete_ = false;
};

}  // namespace editor
