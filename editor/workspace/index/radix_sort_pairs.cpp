#include "editor/workspace/index/radix_sort_pairs.h"

#include <algorithm>
#include <array>
#include <utility>

#include "editor/workspace/index/cancel_flag.h"

namespace editor::cidx {

namespace {

constexpr size_t kKeyBytes = 7;
constexpr size_t kCancelStride = size_t{1} << 20;

}  // namespace

bool radix_sort_pairs(std::vector<uint64_t>& pairs, std::vector<uint64_t>& scratch,
                      const std::atomic<bool>* cancel) {
    const size_t n = pairs.size();
    if (n <= 1) return !cancelled(cancel);
    if (cancelled(cancel)) return false;
    scratch.resize(n);

    // Counted per stride in two sets of 32-bit counters (even and odd
    // elements), so that a byte value shared by neighbours does not make
    // every increment wait for the one before.
    std::vector<std::array<uint64_t, 256>> counts(kKeyBytes);
    for (auto& c : counts) c.fill(0);
    std::vector<std::array<uint32_t, 256>> local(2 * kKeyBytes);
    const uint64_t* in = pairs.data();
    for (size_t start = 0; start < n; start += kCancelStride) {
        if (cancelled(cancel)) return false;
        const size_t stop = std::min(n, start + kCancelStride);
        for (auto& c : local) c.fill(0);
        size_t i = start;
        for (; i + 2 <= stop; i += 2) {
            const uint64_t a = in[i];
            const uint64_t b = in[i + 1];
            for (size_t k = 0; k < kKeyBytes; ++k) {
                ++local[k][(a >> (8 * k)) & 0xFF];
                ++local[kKeyBytes + k][(b >> (8 * k)) & 0xFF];
            }
        }
        for (; i < stop; ++i) {
            for (size_t k = 0; k < kKeyBytes; ++k) ++local[k][(in[i] >> (8 * k)) & 0xFF];
        }
        for (size_t k = 0; k < kKeyBytes; ++k) {
            for (size_t v = 0; v < 256; ++v) counts[k][v] += uint64_t{local[k][v]} + local[kKeyBytes + k][v];
        }
    }

    uint64_t* from = pairs.data();
    uint64_t* to = scratch.data();
    bool in_scratch = false;
    const uint64_t first = pairs.front();
    for (size_t b = 0; b < kKeyBytes; ++b) {
        if (cancelled(cancel)) return false;
        std::array<uint64_t, 256>& count = counts[b];
        if (count[(first >> (8 * b)) & 0xFF] == n) continue;
        uint64_t sum = 0;
        for (uint64_t& c : count) {
            const uint64_t here = c;
            c = sum;
            sum += here;
        }
        const unsigned shift = static_cast<unsigned>(8 * b);
        for (size_t start = 0; start < n; start += kCancelStride) {
            if (cancelled(cancel)) return false;
            const size_t stop = std::min(n, start + kCancelStride);
            for (size_t i = start; i < stop; ++i) {
                const uint64_t v = from[i];
                to[count[(v >> shift) & 0xFF]++] = v;
            }
        }
        std::swap(from, to);
        in_scratch = !in_scratch;
    }
    if (in_scratch) pairs.swap(scratch);
    return true;
}

}  // namespace editor::cidx
