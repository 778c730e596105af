#include "app/search_panel/results/line_window.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>

#include "editor/workspace/search/search_one_file.h"

namespace zun_app {

int64_t utf16_units_of(std::string_view utf8) {
    // Every byte but a continuation byte starts a unit; a four-byte lead
    // (0xF0 and above) starts two. Sixteen bytes at a time.
    const char* p = utf8.data();
    const size_t n = utf8.size();
    int64_t units = 0;
    size_t i = 0;
    const __m128i below_lead = _mm_set1_epi8(-64);  // 0x80..0xBF as signed bytes
    const __m128i four_lead = _mm_set1_epi8(-17);   // 0xF0..0xFF are above this
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int cont = _mm_movemask_epi8(_mm_cmplt_epi8(v, below_lead));
        const int wide = _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, four_lead), _mm_cmplt_epi8(v, zero)));
        units += 16 - std::popcount(unsigned(cont)) + std::popcount(unsigned(wide));
    }
    for (; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0u) != 0x80u) units += b >= 0xF0u ? 2 : 1;
    }
    return units;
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
