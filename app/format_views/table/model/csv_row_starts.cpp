#include "app/format_views/table/model/csv_row_starts.h"

#include <limits>

namespace zun_app {

void CsvRowStarts::push(uint64_t offset) {
    if (size_ % kBlockRows == 0) {
        Block block;
        block.base = offset;
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    const uint64_t distance = offset - block.base;
    if (block.far.empty() && distance > std::numeric_limits<uint32_t>::max()) {
        block.far.reserve(kBlockRows);
        for (const uint32_t near : block.near) block.far.push_back(block.base + near);
        block.near = {};
    }
    if (block.far.empty()) {
        block.near.push_back(static_cast<uint32_t>(distance));
    } else {
        block.far.push_back(offset);
    }
    last_ = offset;
    ++size_;
}

uint64_t CsvRowStarts::at(size_t index) const {
    const Block& block = blocks_[index >> kBlockShift];
    const size_t inside = index & (kBlockRows - 1);
    return block.far.empty() ? block.base + block.near[inside] : block.far[inside];
}

void CsvRowStarts::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
    last_ = 0;
}

void CsvRowStarts::shrink_to_fit() {
    if (blocks_.empty()) return;
    blocks_.back().near.shrink_to_fit();
    blocks_.back().far.shrink_to_fit();
    blocks_.shrink_to_fit();
}

size_t CsvRowStarts::memory_bytes() const {
    size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_) {
        bytes += block.near.capacity() * sizeof(uint32_t) + block.far.capacity() * sizeof(uint64_t);
    }
    return bytes;
}

}  // namespace zun_app
