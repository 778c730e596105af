// Finding every LF of a buffer: 64 bytes at a time with SSE2 (always there
// on x86-64), so that text of short lines costs a few instructions a line
// instead of one memchr call each, and long lines are skipped nearly as fast
// as memchr skips them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor::detail {

// Appends the offset (from `p`) of every LF in [p, p + size) to `out`, in
// ascending order. `size` must fit 32 bits.
inline void append_newline_offsets(const char* p, size_t size, std::vector<uint32_t>& out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const auto hits = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
    };
    for (; i + 64 <= size; i += 64) {
        uint64_t mask = hits(i) | hits(i + 16) << 16 | hits(i + 32) << 32 | hits(i + 48) << 48;
        while (mask != 0) {
            out.push_back(static_cast<uint32_t>(i + static_cast<size_t>(__builtin_ctzll(mask))));
            mask &= mask - 1;
        }
    }
#endif
    while (i < size) {
        const void* hit = std::memchr(p + i, '\n', size - i);
        if (hit == nullptr) break;
        const auto at = static_cast<size_t>(static_cast<const char*>(hit) - p);
        out.push_back(static_cast<uint32_t>(at));
        i = at + 1;
    }
}

}  // namespace editor::detail
