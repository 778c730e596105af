#include "editor/encoding/encoding_detect.h"

#include <algorithm>

#include "editor/encoding/byte_scan.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/utf8_sequence.h"

namespace editor::encoding {

namespace {

enum class CensusKind { WholeFile, Prefix };

struct Census {
    const unsigned char* p = nullptr;
    size_t n = 0;
    uint64_t invalid = 0;
    uint64_t multibyte = 0;
};

#if defined(__SSE2__)
// Skips, sixteen bytes at a time, blocks made only of ASCII and well-formed
// two-byte sequences (the bulk of Latin, Cyrillic and Greek text), counting
// the sequences. Starts and stops on a sequence boundary, so the scalar
// census resumes exactly where it would have been.
size_t skip_two_byte_blocks(Census& census, size_t i) {
    const __m128i continuation_limit = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i lead_low = _mm_set1_epi8(static_cast<char>(0xC1));
    const __m128i lead_high = _mm_set1_epi8(static_cast<char>(0xE0));
    unsigned carry = 0;  // the block before ended with a lead byte
    while (i + 16 <= census.n) {
        // Signed compares: 0x80-0xBF < 0xC0, and 0xC1 < C2-DF < 0xE0.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(census.p + i));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        const unsigned continuation =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, continuation_limit))) & high;
        const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(v, lead_low), _mm_cmplt_epi8(v, lead_high))));
        if ((high & ~continuation & ~lead) != 0) break;
        if (continuation != (((lead << 1) | carry) & 0xFFFF)) break;
        census.multibyte += static_cast<uint64_t>(__builtin_popcount(lead));
        carry = lead >> 15;
        i += 16;
    }
    // A lead byte whose continuation lies beyond the last block goes back to
    // the scalar census.
    census.multibyte -= carry;
    return i - carry;
}
#endif

enum class StepEnd { Continue, SampleEnd, NotUtf8 };

// The census of one sequence at `i`.
inline StepEnd census_step(Census& census, size_t& i, std::string_view bytes, CensusKind kind) {
    const unsigned lead = census.p[i];
    if (lead < 0x80) {
        ++i;
        return StepEnd::Continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < census.n && (census.p[i + 1] & 0xC0) == 0x80) {
        ++census.multibyte;
        i += 2;
        return StepEnd::Continue;
    }
    const Utf8Step step = detail::utf8_step(bytes, i);
    if (step.status == StepStatus::Ok) {
        ++census.multibyte;
        i += step.length;
        return StepEnd::Continue;
    }
    if (step.status == StepStatus::Truncated && kind == CensusKind::Prefix) return StepEnd::SampleEnd;
    ++census.invalid;
    ++i;
    // Every multibyte sequence still to come takes at least two bytes; once
    // even that many cannot make up for the invalid steps, the answer is no.
    if (census.invalid * 100 > census.multibyte + (census.n - i) / 2) return StepEnd::NotUtf8;
    return StepEnd::Continue;
}

// True when the bytes read as UTF-8: no invalid step at all, or at least one
// multibyte sequence and at most one invalid step per hundred of them.
bool census_says_utf8(std::string_view bytes, CensusKind kind) {
    Census census{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    size_t i = 0;
    while (i < census.n) {
        size_t scalar_until = census.n;
#if defined(__SSE2__)
        i = skip_two_byte_blocks(census, i);
        // At least the block that stopped the vector scan goes one sequence
        // at a time.
        scalar_until = std::min(census.n, i + 16);
#endif
        while (i < scalar_until) {
            const StepEnd end = census_step(census, i, bytes, kind);
            if (end == StepEnd::NotUtf8) return false;
            if (end == StepEnd::SampleEnd) {
                i = census.n;
                break;
            }
        }
    }
    if (census.invalid == 0) return true;
    return census.multibyte > 0 && census.invalid * 100 <= census.multibyte;
}

TextEncoding detect_impl(std::string_view bytes, CensusKind kind) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == bom(TextEncoding::Utf8Bom)) return TextEncoding::Utf8Bom;
    if (bytes.size() >= 2) {
        for (TextEncoding utf16 : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
            if (bytes.substr(0, 2) != bom(utf16)) continue;
            if (kind == CensusKind::Prefix || detail::utf16_decodes(bytes, utf16)) return utf16;
        }
    }
    if (bytes.empty()) return TextEncoding::Utf8;
    if (census_says_utf8(bytes, kind)) return TextEncoding::Utf8;

    const detail::CyrillicStatistics stats = detail::cyrillic_statistics(bytes);
    if (10 * stats.high1251 > 12 * stats.high866) return TextEncoding::Windows1251;
    if (12 * stats.high1251 < 10 * stats.high866) return TextEncoding::Cp866;
    return TextEncoding::Windows1252;
}

}  // namespace

namespace detail {

CyrillicStatistics cyrillic_statistics(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    CyrillicStatistics stats;
    size_t i = 0;
#if defined(__SSE2__)
    // With the top bit flipped, byte ranges become signed ranges:
    // 0x80-0xAF -> 0..47, 0xC0-0xFF -> 64..127, 0xE0-0xEF -> 96..111.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i zero = _mm_setzero_si128();
    auto below = [](__m128i v, int limit) { return _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(limit))); };
    auto above = [](__m128i v, int limit) { return _mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(limit))); };
    while (i + 16 <= n) {
        __m128i lanes1251 = zero;
        __m128i lanes866 = zero;
        const size_t rounds = (n - i) / 16 < 255 ? (n - i) / 16 : 255;
        for (size_t r = 0; r < rounds; ++r, i += 16) {
            const __m128i v =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), flip);
            const __m128i in1251 = above(v, 63);
            const __m128i low866 = _mm_and_si128(above(v, -1), below(v, 48));
            const __m128i high866 = _mm_and_si128(above(v, 95), below(v, 112));
            lanes1251 = _mm_sub_epi8(lanes1251, in1251);
            lanes866 = _mm_sub_epi8(lanes866, _mm_or_si128(low866, high866));
        }
        auto sum = [&](__m128i lanes) {
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            return static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) +
                   static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
        };
        stats.high1251 += sum(lanes1251);
        stats.high866 += sum(lanes866);
    }
#endif
    for (; i < n; ++i) {
        const unsigned b = p[i];
        stats.high1251 += b >= 0xC0;
        stats.high866 += (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF);
    }
    return stats;
}

}  // namespace detail

TextEncoding detect(std::string_view bytes) { return detect_impl(bytes, CensusKind::WholeFile); }

TextEncoding detect_prefix(std::string_view bytes) { return detect_impl(bytes, CensusKind::Prefix); }

}  // namespace editor::encoding
