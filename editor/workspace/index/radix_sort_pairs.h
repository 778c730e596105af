// Sorting the (trigram, file) pairs of a segment being built. A pair is
// trigram << 32 | file index; only its low 56 bits are keys, and pairs that
// differ only in the top byte keep their input order.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace editor::cidx {

// The pair of `trigram` (24 bits) in file row `file`.
inline constexpr uint64_t make_pair(uint32_t trigram, uint32_t file) {
    return (static_cast<uint64_t>(trigram) << 32) | file;
}
inline constexpr uint32_t pair_trigram(uint64_t pair) { return static_cast<uint32_t>(pair >> 32) & 0xFFFFFF; }
inline constexpr uint32_t pair_file(uint64_t pair) { return static_cast<uint32_t>(pair); }

// Sorts `pairs` ascending by their low 56 bits with a stable byte-wise radix
// sort that skips every byte all pairs share; `scratch` is working storage
// (resized to the pair count; its contents afterwards mean nothing). False
// when `cancel` (may be null) was seen set; the order is then unspecified.
bool radix_sort_pairs(std::vector<uint64_t>& pairs, std::vector<uint64_t>& scratch,
                      const std::atomic<bool>* cancel);

}  // namespace editor::cidx
