// The ascending byte offsets where the rows of a table begin, packed: blocks
// of 65,536 offsets, each a 64-bit base and 32-bit distances from it (a block
// whose rows span 4 GiB or more keeps full 64-bit offsets instead). About
// four bytes a row, and growing never copies what is already stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zun_app {

class CsvRowStarts {
public:
    // Appends an offset not below the last one.
    void push(uint64_t offset);
    uint64_t at(size_t index) const;
    uint64_t back() const { return last_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear();
    // Gives back the spare room of the last block.
    void shrink_to_fit();
    // Heap bytes held.
    size_t memory_bytes() const;

private:
    static constexpr unsigned kBlockShift = 16;
    static constexpr size_t kBlockRows = size_t{1} << kBlockShift;

    struct Block {
        uint64_t base = 0;
        std::vector<uint32_t> near;  // offset − base, while each fits
        std::vector<uint64_t> far;   // whole offsets, once one did not
    };

    std::vector<Block> blocks_;
    size_t size_ = 0;
    uint64_t last_ = 0;
};

}  // namespace zun_app
