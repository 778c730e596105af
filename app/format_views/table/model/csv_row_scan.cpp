#include "app/format_views/table/model/csv_row_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <string_view>

namespace zun_app {

namespace {

// Bit i of the result is the parity of bits 0..i of x.
inline uint64_t prefix_xor(uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

#if defined(__SSE2__)
inline uint64_t byte_mask(const char* p, __m128i wanted) {
    const auto hits = [&](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted))));
    };
    return hits(0) | hits(16) << 16 | hits(32) << 32 | hits(48) << 48;
}
#endif

}  // namespace

size_t CsvRowScanner::scan(const char* p, size_t n, uint64_t base, uint64_t* out) {
    size_t count = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 64 <= n; i += 64) {
        const uint64_t quotes = byte_mask(p + i, quote);
        const uint64_t breaks = byte_mask(p + i, lf);
        // An LF is no quote, so the parity up to and including its bit is
        // the state it stands in.
        const uint64_t inside = prefix_xor(quotes) ^ inside_;
        inside_ = static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
        for (uint64_t rows = breaks & ~inside; rows != 0; rows &= rows - 1) {
            out[count++] = base + i + static_cast<uint64_t>(__builtin_ctzll(rows)) + 1;
        }
    }
#endif
    for (; i < n; ++i) {
        const char c = p[i];
        if (c == '"') {
            inside_ = ~inside_;
        } else if (c == '\n' && inside_ == 0) {
            out[count++] = base + i + 1;
        }
    }
    return count;
}

std::optional<size_t> scan_rows(const editor::PieceTable& table, const editor::PieceTable::Snapshot& snapshot,
                                uint64_t from, uint64_t length, CsvRowScanner& scanner, uint64_t* out) {
    length = std::min<uint64_t>(length, CsvRowScanner::kMaxPiece);
    // Plain values only: a fault leaves this frame without unwinding it.
    size_t count = 0;
    uint64_t at = from;
    const bool read = table.for_each_chunk(snapshot, from, length, [&](std::string_view chunk) {
        count += scanner.scan(chunk.data(), chunk.size(), at, out + count);
        at += chunk.size();
    });
    if (!read) return std::nullopt;
    return count;
}

uint64_t csv_text_start(const editor::PieceTable& table) {
    if (table.size() < 3) return 0;
    const std::optional<std::string> head = table.try_substr(0, 3);
    return head && *head == "\xEF\xBB\xBF" ? 3 : 0;
}

}  // namespace zun_app
