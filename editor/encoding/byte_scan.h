// Byte scans over large buffers, sixteen bytes at a time where SSE2 is there
// (always on x86-64), with plain loops for the tails and other targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor::detail {

// True when the 16 bytes at `p` are all below 0x80.
inline bool is_ascii16(const unsigned char* p) {
#if defined(__SSE2__)
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0;
#else
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & 0x8080808080808080ull) == 0;
#endif
}

// Index of the first byte at or after `from` that is 0x80 or above, or `size`.
inline size_t skip_ascii(const unsigned char* p, size_t from, size_t size) {
    size_t i = from;
    while (i + 16 <= size && is_ascii16(p + i)) i += 16;
    while (i < size && p[i] < 0x80) ++i;
    return i;
}

#if defined(__SSE2__)
// How many bytes of the leading whole 16-byte blocks of [p, p + size) a lane
// test marks (0xFF in its lane); `*done` is set to the bytes looked at.
template <class LaneTest>
inline uint64_t count_lanes(const unsigned char* p, size_t size, LaneTest lane_test, size_t* done) {
    uint64_t total = 0;
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= size) {
        // Byte lanes count up to 255 matches before they are summed.
        __m128i lanes = zero;
        const size_t rounds = (size - i) / 16 < 255 ? (size - i) / 16 : 255;
        for (size_t r = 0; r < rounds; ++r, i += 16) {
            lanes = _mm_sub_epi8(lanes, lane_test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        total += static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
    *done = i;
    return total;
}
#endif

// How many bytes of [p, p + size) equal `value`.
inline uint64_t count_byte(const unsigned char* p, size_t size, unsigned char value) {
    uint64_t total = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
    total = count_lanes(p, size, [needle](__m128i v) { return _mm_cmpeq_epi8(v, needle); }, &i);
#endif
    for (; i < size; ++i) total += p[i] == value;
    return total;
}

// How many bytes of [p, p + size) are not UTF-8 continuation bytes (0x80 to
// 0xBF): the code points of well-formed text, each invalid byte outside the
// continuation range counting one.
inline uint64_t count_non_continuation(const unsigned char* p, size_t size) {
    uint64_t continuations = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // As signed bytes the continuation range is -128..-65, below -64.
    const __m128i bound = _mm_set1_epi8(-64);
    continuations = count_lanes(p, size, [bound](__m128i v) { return _mm_cmplt_epi8(v, bound); }, &i);
#endif
    for (; i < size; ++i) continuations += (p[i] & 0xC0u) == 0x80u;
    return size - continuations;
}

}  // namespace editor::detail
