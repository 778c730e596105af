#include "editor/search/literal_matcher.h"

#include <cstring>

#include "editor/search/case_fold.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor {
namespace {

bool is_ascii_letter(unsigned char byte) { return static_cast<unsigned char>((byte | 0x20) - 'a') < 26; }

// The lead byte of `value` written as a `length`-byte UTF-8 sequence
// (overlong forms included), or -1 when it does not fit.
int lead_byte_for(uint32_t value, uint32_t length) {
    switch (length) {
        case 2: return value < 0x800 ? static_cast<int>(0xC0 | (value >> 6)) : -1;
        case 3: return value < 0x10000 ? static_cast<int>(0xE0 | (value >> 12)) : -1;
        case 4: return value < 0x200000 ? static_cast<int>(0xF0 | (value >> 18)) : -1;
        default: return -1;
    }
}

// Every code point that folding changes lies below this bound (a folded
// form may lie above it).
constexpr uint32_t kFoldedRangeEnd = 0x430;

}  // namespace

LiteralMatcher::LiteralMatcher(std::string_view pattern, bool case_sensitive)
    : pattern_(reinterpret_cast<const unsigned char*>(pattern.data())),
      length_(pattern.size()),
      case_sensitive_(case_sensitive) {
    if (length_ == 0) return;
    for (size_t i = 0; i < length_; ++i) {
        if (pattern_[i] >= 0x80) {
            ascii_ = false;
            break;
        }
    }
    filter_ = length_ >= 2 && (case_sensitive_ || ascii_);
    auto edge = [&](unsigned char byte, unsigned char& stored, unsigned char& mask) {
        if (!case_sensitive_ && is_ascii_letter(byte)) {
            stored = static_cast<unsigned char>(byte | 0x20);
            mask = 0x20;
        } else {
            stored = byte;
            mask = 0;
        }
    };
    edge(pattern_[0], first_, first_mask_);
    edge(pattern_[length_ - 1], last_, last_mask_);
    if (!case_sensitive_ && ascii_) {
        lowered_.resize(length_);
        for (size_t i = 0; i < length_; ++i) lowered_[i] = static_cast<char>(ascii_lower(pattern_[i]));
    }
    if (filter_) return;

    // Without the filter, candidates are the positions holding a byte that
    // can start a text character equal to the pattern's first character.
    const unsigned char lead = pattern_[0];
    auto allow = [&](unsigned char byte) {
        if (!first_bytes_[byte]) {
            first_bytes_[byte] = true;
            if (first_byte_count_ == 0) first_byte_a_ = byte;
            if (first_byte_count_ == 1) first_byte_b_ = byte;
            ++first_byte_count_;
        }
    };
    if (case_sensitive_) {
        allow(lead);
        return;
    }
    if (lead < 0x80) {
        allow(lead);
        if (is_ascii_letter(lead)) allow(static_cast<unsigned char>(lead ^ 0x20));
        return;
    }
    const Utf8Char first = decode_utf8_char(pattern_, length_);
    allow(lead);
    if (first.lone) return;
    const uint32_t target = fold_code_point(first.value);
    if (const int byte = lead_byte_for(target, first.length); byte >= 0) allow(static_cast<unsigned char>(byte));
    for (uint32_t value = 0; value < kFoldedRangeEnd; ++value) {
        if (fold_code_point(value) != target) continue;
        const int byte = lead_byte_for(value, first.length);
        if (byte >= 0) allow(static_cast<unsigned char>(byte));
    }
}

bool LiteralMatcher::matches_at(const char* window) const {
    const auto* text = reinterpret_cast<const unsigned char*>(window);
    if (case_sensitive_) return std::memcmp(text, pattern_, length_) == 0;
    if (ascii_) {
        for (size_t i = 0; i < length_; ++i) {
            if (ascii_lower(text[i]) != static_cast<unsigned char>(lowered_[i])) return false;
        }
        return true;
    }
    return fold_equal(pattern_, text, length_);
}

// The filter has already compared the first and last bytes exactly.
inline bool LiteralMatcher::matches_inner(const unsigned char* window) const {
    if (length_ <= 2) return true;
    if (case_sensitive_) return std::memcmp(window + 1, pattern_ + 1, length_ - 2) == 0;
    for (size_t i = 1; i + 1 < length_; ++i) {
        if (ascii_lower(window[i]) != static_cast<unsigned char>(lowered_[i])) return false;
    }
    return true;
}

size_t LiteralMatcher::find_in(std::string_view text, size_t start) const {
    const size_t size = text.size();
    if (length_ == 0 || length_ > size || start > size - length_) return npos;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return filter_ ? find_filtered(bytes, size, start) : find_by_first_byte(bytes, size, start);
}

size_t LiteralMatcher::find_filtered(const unsigned char* text, size_t size, size_t start) const {
    const size_t last_start = size - length_;
    const size_t tail = length_ - 1;
    size_t p = start;
#if defined(__SSE2__)
    if (last_start >= 15) {
        const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
        const __m128i first_mask = _mm_set1_epi8(static_cast<char>(first_mask_));
        const __m128i last = _mm_set1_epi8(static_cast<char>(last_));
        const __m128i last_mask = _mm_set1_epi8(static_cast<char>(last_mask_));
        for (; p <= last_start - 15; p += 16) {
            const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p)), first_mask);
            const __m128i b =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + tail)), last_mask);
            unsigned hits = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (hits != 0) {
                const size_t q = p + static_cast<size_t>(__builtin_ctz(hits));
                if (matches_inner(text + q)) return q;
                hits &= hits - 1;
            }
        }
    }
#endif
    for (; p <= last_start; ++p) {
        if ((text[p] | first_mask_) == first_ && (text[p + tail] | last_mask_) == last_ && matches_inner(text + p)) {
            return p;
        }
    }
    return npos;
}

size_t LiteralMatcher::find_by_first_byte(const unsigned char* text, size_t size, size_t start) const {
    const size_t last_start = size - length_;
    const char* window = reinterpret_cast<const char*>(text);
    auto next_of = [&](unsigned char byte, size_t from) -> size_t {
        if (from > last_start) return npos;
        const void* hit = std::memchr(text + from, byte, last_start - from + 1);
        return hit ? static_cast<size_t>(static_cast<const unsigned char*>(hit) - text) : npos;
    };
    if (first_byte_count_ == 1) {
        for (size_t p = next_of(first_byte_a_, start); p != npos; p = next_of(first_byte_a_, p + 1)) {
            if (matches_at(window + p)) return p;
        }
        return npos;
    }
    if (first_byte_count_ == 2) {
        size_t a = next_of(first_byte_a_, start);
        size_t b = next_of(first_byte_b_, start);
        while (a != npos || b != npos) {
            if (a < b) {
                if (matches_at(window + a)) return a;
                a = next_of(first_byte_a_, a + 1);
            } else {
                if (matches_at(window + b)) return b;
                b = next_of(first_byte_b_, b + 1);
            }
        }
        return npos;
    }
    for (size_t p = start; p <= last_start; ++p) {
        if (first_bytes_[text[p]] && matches_at(window + p)) return p;
    }
    return npos;
}

}  // namespace editor
