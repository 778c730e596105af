#include "editor/buffer/buffer_line_index.h"

#include "editor/buffer/newline_scan.h"
#include "editor/buffer/parallel_for.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace editor {

namespace {

uint64_t saturating_end(uint64_t start, uint64_t length) {
    uint64_t end = start + length;
    return end < start ? UINT64_MAX : end;
}

uint64_t ceil_div(uint64_t a, uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

uint64_t count_in(const std::vector<uint64_t>& sorted, uint64_t start, uint64_t end) {
    auto lo = std::lower_bound(sorted.begin(), sorted.end(), start);
    auto hi = std::lower_bound(lo, sorted.end(), end);
    return static_cast<uint64_t>(hi - lo);
}

// Position of the first entry >= value in the ascending offsets of one block
// spanning [first, last). LFs are usually spread fairly evenly, so the search
// starts where an even spread would put the value and gallops outwards: a
// handful of cache lines instead of a dozen scattered ones for a plain
// binary search over a large block.
size_t block_lower_bound(const std::vector<uint64_t>& v, uint64_t value, uint64_t first, uint64_t last) {
    const size_t n = v.size();
    if (n == 0 || value <= v.front()) return 0;
    if (value > v.back()) return n;
    size_t guess = 0;
    if (last > first && value > first) {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(value - first) * n / (last - first);
        guess = static_cast<size_t>(std::min<unsigned __int128>(scaled, n - 1));
    }
    // Now find lo < hi with v[lo] < value <= v[hi] around the guess.
    size_t lo, hi;
    if (v[guess] < value) {
        lo = guess;
        size_t step = 1;
        hi = std::min(n - 1, guess + step);
        while (v[hi] < value) {  // v.back() >= value ends this
            lo = hi;
            step *= 2;
            hi = std::min(n - 1, guess + step);
        }
    } else {
        hi = guess;
        size_t step = 1;
        lo = guess >= step ? guess - step : 0;
        while (v[lo] >= value) {  // v.front() < value ends this
            hi = lo;
            step *= 2;
            lo = guess >= step ? guess - step : 0;
        }
    }
    return static_cast<size_t>(std::lower_bound(v.begin() + static_cast<std::ptrdiff_t>(lo) + 1,
                                                v.begin() + static_cast<std::ptrdiff_t>(hi), value) -
                               v.begin());
}

}  // namespace

void scan_block_into(std::string_view bytes, std::vector<uint32_t>& offsets) {
    offsets.clear();
    detail::append_newline_offsets(bytes.data(), bytes.size(), offsets);
}

BlockNewlines scan_block(std::string_view bytes) {
    BlockNewlines out;
    scan_block_into(bytes, out.offsets);
    return out;
}

BufferLineIndex::BufferLineIndex(BufferLineIndex&& other) noexcept { *this = std::move(other); }

BufferLineIndex& BufferLineIndex::operator=(BufferLineIndex&& other) noexcept {
    if (this != &other) {
        added_newlines_ = std::move(other.added_newlines_);
        total_size_ = other.total_size_;
        block_size_ = other.block_size_;
        block_newlines_ = std::move(other.block_newlines_);
        block_done_ = std::move(other.block_done_);
        prefix_counts_ = std::move(other.prefix_counts_);
        prefix_done_ = std::move(other.prefix_done_);
        prefix_valid_ = other.prefix_valid_;
        known_ = other.known_;
        leading_done_ = other.leading_done_;
        blocks_done_ = other.blocks_done_;
        done_bytes_ = other.done_bytes_;
        complete_ = other.complete_;
        other.clear();
    }
    return *this;
}

void BufferLineIndex::begin_progressive(uint64_t total_size, uint64_t block_size) {
    if (block_size == 0) block_size = kIndexBlockSize;
    const uint64_t blocks = ceil_div(total_size, block_size);
    added_newlines_.clear();
    total_size_ = total_size;
    block_size_ = block_size;
    block_newlines_.clear();
    block_newlines_.resize(blocks);
    block_done_.assign(blocks, 0);
    prefix_counts_.assign(blocks + 1, 0);
    prefix_done_.assign(blocks + 1, 0);
    prefix_valid_ = 0;
    known_ = 0;
    leading_done_ = 0;
    blocks_done_ = 0;
    done_bytes_ = 0;
    complete_ = total_size == 0;
}

void BufferLineIndex::store_block(uint64_t block, const uint32_t* offsets, size_t count) {
    std::vector<uint64_t>& abs = block_newlines_[block];
    abs.clear();
    abs.reserve(count);
    const uint64_t base = block * block_size_;
    for (size_t i = 0; i < count; ++i) abs.push_back(base + offsets[i]);

    // prefix_counts_[i] for i > block grows by `count`; entries above
    // prefix_valid_ are implicit (= known_), so only the kept ones move.
    if (block >= prefix_valid_) {
        for (uint64_t i = prefix_valid_ + 1; i <= block; ++i) {
            prefix_counts_[i] = known_;
            prefix_done_[i] = blocks_done_;
        }
        prefix_counts_[block + 1] = known_ + count;
        prefix_done_[block + 1] = blocks_done_ + 1;
        prefix_valid_ = block + 1;
    } else {
        for (uint64_t i = block + 1; i <= prefix_valid_; ++i) {
            prefix_counts_[i] += count;
            ++prefix_done_[i];
        }
    }
    known_ += count;
    block_done_[block] = 1;
    ++blocks_done_;
    done_bytes_ += block_length(block);
    while (leading_done_ < block_done_.size() && block_done_[leading_done_] != 0) ++leading_done_;
    complete_ = blocks_done_ == block_done_.size();
}

bool BufferLineIndex::ingest_block(uint64_t block, const BlockNewlines& newlines) {
    if (block >= block_done_.size() || block_done_[block] != 0) return false;
    store_block(block, newlines.offsets.data(), newlines.offsets.size());
    return true;
}

void BufferLineIndex::scan_original(std::string_view bytes) {
    begin_progressive(bytes.size(), block_size_ == 0 ? kIndexBlockSize : block_size_);
    // Batches of blocks are scanned on several threads, then stored here in
    // order; a batch bounds the offsets held between the two.
    constexpr uint64_t kBatch = 256;
    const uint64_t blocks = block_done_.size();
    const size_t threads = blocks < 16 ? 1 : bulk_thread_count();
    std::vector<BlockNewlines> found;
    for (uint64_t first = 0; first < blocks; first += kBatch) {
        const auto n = static_cast<size_t>(std::min(kBatch, blocks - first));
        found.assign(n, BlockNewlines{});
        parallel_for(n, threads, [&](size_t i) {
            const uint64_t start = (first + i) * block_size_;
            found[i] = scan_block(bytes.substr(start, std::min<uint64_t>(block_size_, total_size_ - start)));
        });
        for (size_t i = 0; i < n; ++i) store_block(first + i, found[i].offsets.data(), found[i].offsets.size());
    }
}

BufferLineIndex BufferLineIndex::from_complete_blocks(uint64_t total_size, uint64_t block_size,
                                                      const std::vector<std::vector<uint32_t>>& blocks) {
    BufferLineIndex index;
    index.begin_progressive(total_size, block_size);
    const uint64_t n = std::min<uint64_t>(blocks.size(), index.block_done_.size());
    for (uint64_t b = 0; b < n; ++b) index.store_block(b, blocks[b].data(), blocks[b].size());
    return index;
}

std::vector<uint32_t> BufferLineIndex::block_local_offsets(uint64_t block) const {
    std::vector<uint32_t> out;
    if (block >= block_newlines_.size()) return out;
    const std::vector<uint64_t>& abs = block_newlines_[block];
    const uint64_t base = block * block_size_;
    out.reserve(abs.size());
    for (uint64_t off : abs) out.push_back(static_cast<uint32_t>(off - base));
    return out;
}

uint64_t BufferLineIndex::exact_original_newline_count() const { return known_; }

uint64_t BufferLineIndex::progressive_line_count() const { return lfs_before(block_done_.size()); }

uint64_t BufferLineIndex::lfs_before(uint64_t block) const {
    const uint64_t blocks = block_done_.size();
    if (block <= leading_done_ || done_bytes_ == 0) return prefix(block);
    // Every done block before the last is whole, so the bytes not yet
    // scanned before a block are whole blocks; before the end they are all
    // the bytes not scanned.
    const uint64_t unscanned =
        block < blocks ? (block - done_before(block)) * block_size_ : total_size_ - done_bytes_;
    const double density = static_cast<double>(known_) / static_cast<double>(done_bytes_);
    return prefix(block) + static_cast<uint64_t>(density * static_cast<double>(unscanned));
}

uint64_t BufferLineIndex::block_of_lf(uint64_t n) const {
    const uint64_t blocks = block_done_.size();
    if (n >= lfs_before(blocks)) return blocks;
    // lfs_before never decreases with the block: the last block whose
    // count before it is at most n holds LF n.
    uint64_t lo = 0, hi = blocks;  // lfs_before(lo) <= n < lfs_before(hi)
    while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (lfs_before(mid) <= n) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

uint64_t BufferLineIndex::block_start(uint64_t block) const {
    // Below the block count the product stays below total_size_; at or past
    // it the product could wrap for a total near 2^64.
    return block < block_done_.size() ? block * block_size_ : total_size_;
}

uint64_t BufferLineIndex::exact_prefix_end() const { return block_start(leading_done_); }

uint64_t BufferLineIndex::block_count_below(uint64_t block, uint64_t offset) const {
    return block_lower_bound(block_newlines_[block], offset, block_start(block), block_start(block + 1));
}

std::optional<uint64_t> BufferLineIndex::exact_offset_of_line(uint64_t line) const {
    if (line == 0) return 0;
    const uint64_t k = leading_done_;
    if (k == 0) return std::nullopt;
    const uint64_t target = line - 1;  // the LF that ends the previous line
    if (target >= prefix(k)) return std::nullopt;
    // Blocks 0..k-1 are done, so prefix_counts_[0..k] is kept and ascending.
    auto first = prefix_counts_.begin();
    auto it = std::upper_bound(first, first + static_cast<std::ptrdiff_t>(k) + 1, target);
    const uint64_t b = static_cast<uint64_t>(it - first) - 1;
    return block_newlines_[b][target - prefix_counts_[b]] + 1;
}

// Beyond the exact prefix each done block holds its real LFs and each other
// block b the n = lfs_before(b + 1) - lfs_before(b) estimated ones, LF j at
// the middle of the j-th n-th of the block: start + floor((2j + 1) * len /
// 2n). The density is at most one LF a byte, so these never coincide. Line L
// starts after LF L - 1 and offset o lies on the line of the LFs below it,
// estimated or real, so the two answers agree exactly (offset_of(line_at(o))
// <= o, line_at(offset_of(L)) = L) and never go backwards.
uint64_t BufferLineIndex::estimate_offset_of_line(uint64_t line) const {
    if (total_size_ == 0 || line == 0) return 0;
    if (std::optional<uint64_t> exact = exact_offset_of_line(line)) return *exact;
    const uint64_t n = line - 1;  // the LF that ends the previous line
    const uint64_t b = block_of_lf(n);
    if (b >= block_done_.size()) return total_size_;
    const uint64_t j = n - lfs_before(b);
    if (block_done_[b] != 0) return block_newlines_[b][j] + 1;
    const uint64_t in_block = lfs_before(b + 1) - lfs_before(b);
    const unsigned __int128 num = static_cast<unsigned __int128>(2 * j + 1) * block_length(b);
    return block_start(b) + static_cast<uint64_t>(num / (2 * static_cast<unsigned __int128>(in_block))) + 1;
}

uint64_t BufferLineIndex::line_at_offset(uint64_t offset) const {
    if (total_size_ == 0 || block_size_ == 0) return 0;
    offset = std::min(offset, total_size_);
    const uint64_t k = leading_done_;
    const uint64_t e = exact_prefix_end();
    if (offset <= e) {
        const uint64_t b = std::min(k, offset / block_size_);
        const uint64_t base = prefix(b);
        if (b >= k) return base;
        return base + block_count_below(b, offset);
    }
    if (offset == total_size_) return lfs_before(block_done_.size());
    const uint64_t b = offset / block_size_;
    if (block_done_[b] != 0) return lfs_before(b) + block_count_below(b, offset);
    // The estimated LFs j of the block below offset: start + floor((2j + 1)
    // * len / 2n) < offset, that is 2j + 1 < 2n * x / len for x = offset -
    // start.
    const uint64_t in_block = lfs_before(b + 1) - lfs_before(b);
    const unsigned __int128 twice = 2 * static_cast<unsigned __int128>(in_block) * (offset - block_start(b));
    const uint64_t len = block_length(b);
    uint64_t below = 0;
    if (twice > len) {
        const unsigned __int128 q = twice - len;
        below = static_cast<uint64_t>(std::min<unsigned __int128>((q + 2 * len - 1) / (2 * len), in_block));
    }
    return lfs_before(b) + below;
}

std::optional<uint64_t> BufferLineIndex::first_lf_from(uint64_t block, uint64_t from, std::string_view original) const {
    const uint64_t end = block_start(block + 1);
    if (from >= end) return std::nullopt;
    if (block_done_[block] != 0) {
        const std::vector<uint64_t>& v = block_newlines_[block];
        const size_t i = block_lower_bound(v, from, block_start(block), end);
        if (i == v.size()) return std::nullopt;
        return v[i];
    }
    if (original.size() < end) return std::nullopt;
    const void* hit = std::memchr(original.data() + from, '\n', static_cast<size_t>(end - from));
    if (hit == nullptr) return std::nullopt;
    return static_cast<uint64_t>(static_cast<const char*>(hit) - original.data());
}

std::optional<uint64_t> BufferLineIndex::last_lf_below(uint64_t block, uint64_t below, std::string_view original) const {
    const uint64_t start = block_start(block);
    if (below <= start) return std::nullopt;
    if (block_done_[block] != 0) {
        const std::vector<uint64_t>& v = block_newlines_[block];
        const size_t i = block_lower_bound(v, below, start, block_start(block + 1));
        if (i == 0) return std::nullopt;
        return v[i - 1];
    }
    if (original.size() < below) return std::nullopt;
    const void* hit = ::memrchr(original.data() + start, '\n', static_cast<size_t>(below - start));
    if (hit == nullptr) return std::nullopt;
    return static_cast<uint64_t>(static_cast<const char*>(hit) - original.data());
}

uint64_t BufferLineIndex::line_start_at_or_after(uint64_t offset, std::string_view original) const {
    if (offset == 0 || block_size_ == 0) return 0;
    if (offset >= total_size_) return total_size_;
    // A start s follows an LF at s - 1, so the search begins at offset - 1.
    const uint64_t b = (offset - 1) / block_size_;
    if (std::optional<uint64_t> lf = first_lf_from(b, offset - 1, original)) return *lf + 1;
    // Block b has no LF from offset - 1 on. With none before either, the
    // next boundary is a start (or the end of the text).
    if (!last_lf_below(b, offset - 1, original)) return block_start(b + 1);
    if (b + 1 >= block_done_.size()) return total_size_;
    if (std::optional<uint64_t> lf = first_lf_from(b + 1, block_start(b + 1), original)) return *lf + 1;
    return block_start(b + 2);
}

uint64_t BufferLineIndex::line_start_at_or_before(uint64_t offset, std::string_view original) const {
    if (offset == 0 || block_size_ == 0) return 0;
    offset = std::min(offset, total_size_);
    const uint64_t b = (offset - 1) / block_size_;
    if (std::optional<uint64_t> lf = last_lf_below(b, offset, original)) return *lf + 1;
    // [start of b, offset) has no LF: offset is a start itself when it ends
    // an LF-free block b (the end of the text is not), else the start before
    // the block counts.
    if (offset == block_start(b + 1) && offset < total_size_) return offset;
    if (b == 0) return 0;
    if (std::optional<uint64_t> lf = last_lf_below(b - 1, block_start(b), original)) return *lf + 1;
    return block_start(b);
}

void BufferLineIndex::on_appended_to_added(std::string_view bytes, uint64_t base) {
    BlockNewlines found = scan_block(bytes);
    added_newlines_.reserve(added_newlines_.size() + found.offsets.size());
    for (uint32_t off : found.offsets) added_newlines_.push_back(base + off);
}

uint64_t BufferLineIndex::count_newlines_in_range(BufferKind kind, uint64_t start, uint64_t length) const {
    if (length == 0) return 0;
    const uint64_t end = saturating_end(start, length);
    if (kind == BufferKind::Added) return count_in(added_newlines_, start, end);

    const uint64_t blocks = block_done_.size();
    if (blocks == 0 || block_size_ == 0) return 0;
    const uint64_t first = start / block_size_;
    const uint64_t last = std::min(ceil_div(end, block_size_), blocks);  // exclusive
    if (first >= last) return 0;
    // LFs of a done block inside [start, end).
    auto in_block = [&](uint64_t b) -> uint64_t {
        if (block_done_[b] == 0) return 0;
        const uint64_t lo = start <= block_start(b) ? 0 : block_count_below(b, start);
        const uint64_t hi = end >= block_start(b + 1) ? block_newlines_[b].size() : block_count_below(b, end);
        return hi - lo;
    };
    uint64_t total = in_block(first);
    if (last - 1 > first) {
        // Blocks strictly between the first and the last lie wholly inside.
        total += prefix(last - 1) - prefix(first + 1);
        total += in_block(last - 1);
    }
    return total;
}

std::optional<uint64_t> BufferLineIndex::nth_newline_in_range(BufferKind kind, uint64_t start, uint64_t length,
                                                              uint64_t n) const {
    if (length == 0) return std::nullopt;
    const uint64_t end = saturating_end(start, length);
    if (kind == BufferKind::Added) {
        auto first = std::lower_bound(added_newlines_.begin(), added_newlines_.end(), start);
        const uint64_t i = static_cast<uint64_t>(first - added_newlines_.begin());
        if (n >= added_newlines_.size() - i) return std::nullopt;
        const uint64_t off = added_newlines_[i + n];
        if (off >= end) return std::nullopt;
        return off;
    }

    const uint64_t blocks = block_done_.size();
    if (prefix_counts_.empty() || block_size_ == 0) return std::nullopt;
    const uint64_t sb = start / block_size_;
    uint64_t before = prefix(std::min(sb, blocks));
    if (sb < blocks && block_done_[sb] != 0) before += block_count_below(sb, start);
    if (n >= known_ - before) return std::nullopt;
    const uint64_t target = before + n;
    // Last block b with prefix(b) <= target; the kept entries are ascending
    // and every entry above them is known_, which exceeds target.
    auto first = prefix_counts_.begin();
    auto it = std::upper_bound(first, first + static_cast<std::ptrdiff_t>(prefix_valid_) + 1, target);
    if (it == first) return std::nullopt;
    const uint64_t b = static_cast<uint64_t>(it - first) - 1;
    if (b >= blocks || block_done_[b] == 0) return std::nullopt;
    const uint64_t local = target - prefix_counts_[b];
    if (local >= block_newlines_[b].size()) return std::nullopt;
    const uint64_t off = block_newlines_[b][local];
    if (off >= end) return std::nullopt;
    return off;
}

void BufferLineIndex::clear() {
    // Assigning fresh vectors (not `= {}`, which keeps the capacity) gives
    // the memory back.
    added_newlines_ = std::vector<uint64_t>();
    total_size_ = 0;
    block_size_ = 0;
    block_newlines_ = std::vector<std::vector<uint64_t>>();
    block_done_ = std::vector<uint8_t>();
    prefix_counts_ = std::vector<uint64_t>();
    prefix_done_ = std::vector<uint64_t>();
    prefix_valid_ = 0;
    known_ = 0;
    leading_done_ = 0;
    blocks_done_ = 0;
    done_bytes_ = 0;
    complete_ = false;
}

uint64_t BufferLineIndex::memory_bytes() const {
    uint64_t bytes = added_newlines_.capacity() * sizeof(uint64_t);
    bytes += block_newlines_.capacity() * sizeof(std::vector<uint64_t>);
    for (const auto& v : block_newlines_) bytes += v.capacity() * sizeof(uint64_t);
    bytes += block_done_.capacity() * sizeof(uint8_t);
    bytes += prefix_counts_.capacity() * sizeof(uint64_t);
    bytes += prefix_done_.capacity() * sizeof(uint64_t);
    return bytes;
}

}  // namespace editor
