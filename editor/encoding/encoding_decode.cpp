#include "editor/encoding/encoding_decode.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "editor/encoding/byte_scan.h"
#include "editor/encoding/encoding_detect.h"
#include "editor/buffer/large_buffer.h"
#include "editor/encoding/single_byte_codepages.h"
#include "editor/encoding/utf8_sequence.h"

namespace editor::encoding {

namespace {

bool starts_with_bom(std::string_view bytes, TextEncoding encoding) {
    const std::string_view mark = bom(encoding);
    return bytes.size() >= mark.size() && bytes.substr(0, mark.size()) == mark;
}

// One code unit; `big_endian` selects the byte order.
inline uint32_t unit_at(const unsigned char* p, size_t unit, bool big_endian) {
    const unsigned char a = p[2 * unit];
    const unsigned char b = p[2 * unit + 1];
    return big_endian ? (uint32_t{a} << 8 | b) : (uint32_t{b} << 8 | a);
}

inline bool is_high_surrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool is_low_surrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

#if defined(__SSE2__)
// The eight code units at `p` in little-endian order.
inline __m128i load_units(const unsigned char* p, bool big_endian) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (big_endian) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    return v;
}

inline bool all_below(__m128i units, __m128i limit_mask) {
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, limit_mask), _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Output is built in a piece that stays in cache and then appended to the
// reserved result, so the result's memory is written once (no zero fill) and
// its unused reserve is never touched.
constexpr size_t kPieceBytes = 16384;
constexpr size_t kPieceSlack = 16;

// The UTF-16 body (after the mark) into `out`; false leaves `out` empty.
bool decode_utf16(std::string_view body, bool big_endian, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const size_t units = body.size() / 2;
    // Units per piece: each gives at most three bytes (a pair gives four for
    // two); a multiple of eight keeps the blocks aligned from piece to piece.
    constexpr size_t kPieceUnits = kPieceBytes / 3 / 8 * 8;
    char piece[kPieceBytes + kPieceSlack];
    out.clear();
    // Worst case: every unit from 0x800 gives three bytes.
    out.reserve(units * 3);
#if defined(__SSE2__)
    const __m128i ascii_mask = _mm_set1_epi16(static_cast<short>(0xFF80));
#endif
    size_t i = 0;
    while (i < units) {
        const size_t piece_end = std::min(units, i + kPieceUnits);
        char* o = piece;
        while (i < piece_end) {
            size_t block_end = piece_end;
#if defined(__SSE2__)
            if (i + 8 <= piece_end) {
                const __m128i v = load_units(p + 2 * i, big_endian);
                if (all_below(v, ascii_mask)) {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
                    o += 8;
                    i += 8;
                    continue;
                }
                block_end = i + 8;
            }
#endif
            // One unit at a time up to the end of the block that held a
            // non-ASCII unit; a pair may end one unit past it.
            while (i < block_end) {
                const uint32_t u = unit_at(p, i, big_endian);
                if (u < 0xD800 || u > 0xDFFF) {
                    o += detail::write_utf8(u, o);
                    ++i;
                    continue;
                }
                if (!is_high_surrogate(u) || i + 1 >= units) {
                    out.clear();
                    return false;
                }
                const uint32_t low = unit_at(p, i + 1, big_endian);
                if (!is_low_surrogate(low)) {
                    out.clear();
                    return false;
                }
                o += detail::write_utf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), o);
                i += 2;
            }
        }
        out.append(piece, static_cast<size_t>(o - piece));
    }
    return true;
}

// Each byte's UTF-8 form packed in one word: the bytes as the low 32 bits
// (in memory order), the length above them, so that one load gives both.
struct SingleByteForms {
    std::array<uint64_t, 256> forms{};
    std::array<uint8_t, 256> lengths{};
    // The bytes with a three-byte form all lie in [first_long, last_long]
    // (none when first_long > last_long).
    unsigned first_long = 256;
    unsigned last_long = 0;

    explicit SingleByteForms(const detail::CodePageTable& table) {
        for (size_t b = 0; b < forms.size(); ++b) {
            char utf8[4] = {};
            lengths[b] = static_cast<uint8_t>(detail::write_utf8(table[b], utf8));
            uint32_t packed = 0;
            std::memcpy(&packed, utf8, 4);
            forms[b] = uint64_t{packed} | (uint64_t{lengths[b]} << 32);
            if (b >= 0x80 && lengths[b] == 3) {
                first_long = std::min<unsigned>(first_long, static_cast<unsigned>(b));
                last_long = static_cast<unsigned>(b);
            }
        }
    }
};

// The UTF-8 length of `bytes` decoded through a table. ASCII bytes give one
// byte and every other byte two or three (the code pages hold only code
// points from U+0080 to U+FFFF above 0x7F), so the length is the byte count,
// plus one per byte from 0x80, plus one per byte with a three-byte form.
size_t decoded_length(const unsigned char* p, size_t n, const SingleByteForms& f) {
    size_t total = n;
    size_t i = 0;
#if defined(__SSE2__)
    // With the top bit flipped, the byte range is a signed range.
    const bool longs = f.first_long <= f.last_long;
    const __m128i zero = _mm_setzero_si128();
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i below_first = _mm_set1_epi8(static_cast<char>((f.first_long ^ 0x80) - 1));
    const __m128i last = _mm_set1_epi8(static_cast<char>(f.last_long ^ 0x80));
    while (i + 16 <= n) {
        // Bytes from 0x80 are counted in byte lanes, at most 255 rounds
        // before the lanes are summed.
        __m128i high = zero;
        const size_t rounds = std::min<size_t>((n - i) / 16, 255);
        for (size_t r = 0; r < rounds; ++r, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            high = _mm_sub_epi8(high, _mm_cmplt_epi8(v, zero));
            if (!longs) continue;
            const __m128i x = _mm_xor_si128(v, flip);
            unsigned in_range = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpgt_epi8(x, last), _mm_cmpgt_epi8(x, below_first))));
            while (in_range != 0) {
                total += f.lengths[p[i + static_cast<size_t>(__builtin_ctz(in_range))]] == 3;
                in_range &= in_range - 1;
            }
        }
        const __m128i sums = _mm_sad_epu8(high, zero);
        total += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < n; ++i) total += f.lengths[p[i]] - 1u;
    return total;
}

// Writes the UTF-8 form of every byte at `o`, exactly decoded_length bytes:
// forms are stored four bytes at once while the spare bytes land on output
// still to be written, and the last three one by one.
void decode_through(const unsigned char* p, size_t n, const SingleByteForms& f, char* o) {
    const size_t exact_from = n > 3 ? n - 3 : 0;
    size_t i = 0;
    while (i < exact_from) {
        if (i + 16 <= exact_from && editor::detail::is_ascii16(p + i)) {
            std::memcpy(o, p + i, 16);
            o += 16;
            i += 16;
            continue;
        }
        for (const size_t end = std::min(i + 16, exact_from); i < end; ++i) {
            const uint64_t form = f.forms[p[i]];
            const auto utf8 = static_cast<uint32_t>(form);
            std::memcpy(o, &utf8, 4);
            o += form >> 32;
        }
    }
    for (; i < n; ++i) {
        const uint64_t form = f.forms[p[i]];
        const auto utf8 = static_cast<uint32_t>(form);
        std::memcpy(o, &utf8, static_cast<size_t>(form >> 32));
        o += form >> 32;
    }
}

// Every byte becomes the UTF-8 form of its table entry; the output length is
// summed first, so the output is allocated once.
void decode_via_table(std::string_view bytes, const detail::CodePageTable& table, std::string& out) {
    const SingleByteForms forms(table);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t total = decoded_length(p, bytes.size(), forms);
    out.clear();
    resize_large(out, total);
    decode_through(p, bytes.size(), forms, out.data());
}

}  // namespace

namespace detail {

size_t single_byte_decoded_length(std::string_view bytes, TextEncoding encoding) {
    const CodePageTable* table = single_byte_table(encoding);
    if (table == nullptr) return 0;
    return decoded_length(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), SingleByteForms(*table));
}

void decode_single_byte_to(std::string_view bytes, TextEncoding encoding, char* out) {
    const CodePageTable* table = single_byte_table(encoding);
    if (table == nullptr) return;
    decode_through(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), SingleByteForms(*table), out);
}

bool utf16_decodes(std::string_view bytes, TextEncoding encoding) {
    if (encoding != TextEncoding::Utf16Le && encoding != TextEncoding::Utf16Be) return false;
    if (!starts_with_bom(bytes, encoding)) return false;
    const std::string_view body = bytes.substr(2);
    if (body.size() % 2 != 0) return false;
    const bool big_endian = encoding == TextEncoding::Utf16Be;
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const size_t units = body.size() / 2;
    size_t i = 0;
#if defined(__SSE2__)
    // Units outside D800-DFFF need no look at their neighbours.
    const __m128i surrogate_base = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i surrogate_bits = _mm_set1_epi16(static_cast<short>(0xF800));
#endif
    while (i < units) {
#if defined(__SSE2__)
        if (i + 8 <= units) {
            const __m128i v = load_units(p + 2 * i, big_endian);
            const __m128i is_surrogate = _mm_cmpeq_epi16(_mm_and_si128(v, surrogate_bits), surrogate_base);
            if (_mm_movemask_epi8(is_surrogate) == 0) {
                i += 8;
                continue;
            }
        }
#endif
        const uint32_t u = unit_at(p, i, big_endian);
        if (u < 0xD800 || u > 0xDFFF) {
            ++i;
            continue;
        }
        if (!is_high_surrogate(u) || i + 1 >= units || !is_low_surrogate(unit_at(p, i + 1, big_endian))) {
            return false;
        }
        i += 2;
    }
    return true;
}

}  // namespace detail

bool decode_into(std::string_view bytes, TextEncoding encoding, std::string& out) {
    switch (encoding) {
        case TextEncoding::Utf8:
            out.assign(bytes);
            return true;
        case TextEncoding::Utf8Bom:
            if (!starts_with_bom(bytes, encoding)) return false;
            out.assign(bytes.substr(3));
            return true;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            if (!starts_with_bom(bytes, encoding)) return false;
            const std::string_view body = bytes.substr(2);
            if (body.size() % 2 != 0) return false;
            return decode_utf16(body, encoding == TextEncoding::Utf16Be, out);
        }
        case TextEncoding::Windows1251:
        case TextEncoding::Cp866:
        case TextEncoding::Windows1252:
            decode_via_table(bytes, *detail::single_byte_table(encoding), out);
            return true;
    }
    return false;
}

std::optional<std::string> decode(std::string_view bytes, TextEncoding encoding) {
    std::string text;
    if (!decode_into(bytes, encoding, text)) return std::nullopt;
    return text;
}

std::optional<DecodedText> decode_text(std::string_view bytes, std::optional<TextEncoding> forced) {
    DecodedText result;
    result.encoding = forced ? *forced : detect(bytes);
    if (!decode_into(bytes, result.encoding, result.text)) return std::nullopt;
    return result;
}

}  // namespace editor::encoding
