#include "app/search_panel/results/line_window.h"

#include <emmintrin.h>

#include <algorithm>

#include "editor/workspace/search/search_one_file.h"

namespace zun_app {

int64_t utf16_units_of(std::string_view utf8) {
    // Every byte but a continuation byte starts a unit; a four-byte lead
    // (0xF0 and above) starts two. Sixteen bytes at a time, the counts kept
    // per byte lane (each compare adds -1) and summed before they overflow.
    const char* p = utf8.data();
    const size_t n = utf8.size();
    int64_t units = int64_t(n);
    size_t i = 0;
    const __m128i below_lead = _mm_set1_epi8(-64);  // 0x80..0xBF as signed bytes
    const __m128i four_lead = _mm_set1_epi8(-17);   // 0xF0..0xFF are above this
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i cont = zero;
        __m128i wide = zero;
        for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            cont = _mm_sub_epi8(cont, _mm_cmplt_epi8(v, below_lead));
            wide = _mm_sub_epi8(wide, _mm_and_si128(_mm_cmpgt_epi8(v, four_lead), _mm_cmplt_epi8(v, zero)));
        }
        const __m128i cont_sum = _mm_sad_epu8(cont, zero);
        const __m128i wide_sum = _mm_sad_epu8(wide, zero);
        units -= _mm_cvtsi128_si64(cont_sum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(cont_sum, cont_sum));
        units += _mm_cvtsi128_si64(wide_sum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(wide_sum, wide_sum));
    }
    for (; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0u) == 0x80u) --units;
        if (b >= 0xF0u) ++units;
    }
    return units;
}

uint64_t count_lf(std::string_view bytes) {
    const char* p = bytes.data();
    const size_t n = bytes.size();
    uint64_t count = 0;
    size_t i = 0;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i sum = _mm_sad_epu8(lanes, zero);
        count += uint64_t(_mm_cvtsi128_si64(sum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
    }
    for (; i < n; ++i) count += p[i] == '\n' ? 1 : 0;
    return count;
}

void append_lf_ends(std::string_view bytes, std::vector<uint64_t>& out) {
    const char* p = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        while (mask != 0) {
            out.push_back(i + unsigned(__builtin_ctz(mask)) + 1);
            mask &= mask - 1;
        }
    }
    for (; i < n; ++i) {
        if (p[i] == '\n') out.push_back(i + 1);
    }
}

LineWindow line_window(std::string_view bytes, uint64_t base, uint64_t full, const uint64_t* column,
                       uint64_t length) {
    if (full < editor::kPreviewLineLimit) return {0, full};
    if (column != nullptr) {
        const auto [s, e] = editor::preview_cut(bytes, base, full, std::min(*column, full), length);
        return {s, e};
    }
    // No match to centre on: the head of the line, never ending inside a
    // character.
    uint64_t e = std::min<uint64_t>(full, editor::kPreviewLineLimit - 1);
    while (e > base && e - base < bytes.size() && (static_cast<unsigned char>(bytes[e - base]) & 0xC0u) == 0x80u) --e;
    return {0, e};
}

WindowedText window_of_line(std::string_view line, const uint64_t* column, uint64_t length) {
    const LineWindow w = line_window(line, 0, line.size(), column, length);
    const uint64_t s = std::min<uint64_t>(w.start, line.size());
    const uint64_t e = std::clamp<uint64_t>(w.end, s, line.size());
    WindowedText out;
    out.text.assign(line.substr(s, e - s));
    out.start = s;
    out.units_before = utf16_units_of(line.substr(0, s));
    return out;
}

}  // namespace zun_app
