#include "csv_tokenizer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plugin_alloc.h"

namespace csv_codec {
namespace {

constexpr size_t kBlock = 64;
constexpr size_t kFirstCapacity = 1024;

// Bit i set where block[i] is `byte`.
#if defined(__SSE2__)
uint64_t byte_mask(const __m128i (&lanes)[4], char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes[i], wanted)));
        mask |= uint64_t{bits} << (16 * i);
    }
    return mask;
}
#endif

struct BlockMasks {
    uint64_t quotes = 0;
    uint64_t ends = 0;  // delimiters and line feeds
    uint64_t feeds = 0;
};

BlockMasks classify(const unsigned char* block, char delimiter) {
    BlockMasks masks;
#if defined(__SSE2__)
    __m128i lanes[4];
    for (int i = 0; i < 4; ++i) lanes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    masks.quotes = byte_mask(lanes, '"');
    masks.feeds = byte_mask(lanes, '\n');
    masks.ends = masks.feeds | byte_mask(lanes, delimiter);
#else
    for (size_t i = 0; i < kBlock; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        if (block[i] == '"') masks.quotes |= bit;
        if (block[i] == '\n') masks.feeds |= bit;
        if (block[i] == static_cast<unsigned char>(delimiter)) masks.ends |= bit;
    }
    masks.ends |= masks.feeds;
#endif
    return masks;
}

// Bit i is the parity of the set bits 0..i: inside quotes after an odd count.
uint64_t prefix_xor(uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// The growing span array, geometric in the C allocator: a window's spans are
// never reserved up front from its length.
class SpanSink {
public:
    explicit SpanSink(bool header) : header_(header) {}
    ~SpanSink() { std::free(spans_); }
    SpanSink(const SpanSink&) = delete;
    SpanSink& operator=(const SpanSink&) = delete;

    // The field [start, end) ends at `end`.
    bool end_field(uint64_t start, uint64_t end) {
        if (end == start) return true;
        if (row_ == 0 && header_) return push(start, end - start, kHeaderClass);
        if ((column_ & 1) != 0) return push(start, end - start, kOddColumnClass);
        return true;
    }
    bool delimiter(uint64_t at) {
        ++column_;
        return push(at, 1, kDelimiterClass);
    }
    void line_feed() {
        ++row_;
        column_ = 0;
    }

    size_t count() const { return count_; }
    EditorTokenSpan* release() {
        EditorTokenSpan* spans = spans_;
        spans_ = nullptr;
        return spans;
    }

private:
    bool push(uint64_t start, uint64_t length, uint32_t syntax_class) {
        if (count_ == capacity_ && !grow()) return false;
        spans_[count_++] = EditorTokenSpan{start, length, syntax_class};
        return true;
    }
    bool grow() {
        const size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
        void* grown = zun_plugin::reallocate(spans_, capacity * sizeof(EditorTokenSpan));
        if (!grown) return false;
        spans_ = static_cast<EditorTokenSpan*>(grown);
        capacity_ = capacity;
        return true;
    }

    EditorTokenSpan* spans_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
    uint64_t row_ = 0;
    uint64_t column_ = 0;
    bool header_;
};

}  // namespace

char detect_delimiter(std::string_view text) {
    const size_t probe = std::min(text.size(), kDelimiterProbeBytes);
    bool quoted = false;
    size_t commas = 0;
    size_t tabs = 0;
    int feeds = 0;
    for (size_t i = 0; i < probe; ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == ',') {
                ++commas;
            } else if (c == '\t') {
                ++tabs;
            } else if (c == '\n' && ++feeds == kDelimiterProbeLines) {
                break;
            }
        }
    }
    return tabs > commas ? '\t' : ',';
}

int tokenize(const char* text, size_t len, size_t base, EditorCancelFn cancelled, void* user,
             EditorTokenSpan** out_spans, size_t* out_count) {
    if (!text || !out_spans || !out_count) return EDITOR_ERR_INVALID;
    *out_spans = nullptr;
    *out_count = 0;
    const char delimiter = detect_delimiter(std::string_view(text, len));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    SpanSink sink(base == 0);
    uint64_t field_start = 0;
    uint64_t quoted = 0;  // all ones while inside quotes at the end of the last block
    size_t next_poll = kCancelPollBytes;
    unsigned char tail[kBlock];
    for (size_t at = 0; at < len; at += kBlock) {
        if (at >= next_poll) {
            next_poll += kCancelPollBytes;
            if (cancelled && cancelled(user) != 0) return EDITOR_ERR_FAILED;
        }
        const unsigned char* block = bytes + at;
        if (len - at < kBlock) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, block, len - at);
            block = tail;
        }
        const BlockMasks masks = classify(block, delimiter);
        const uint64_t inside = prefix_xor(masks.quotes) ^ quoted;
        quoted = static_cast<uint64_t>(static_cast<int64_t>(inside) >> 63);
        for (uint64_t ends = masks.ends & ~inside; ends != 0; ends &= ends - 1) {
            const int bit = std::countr_zero(ends);
            const uint64_t position = at + static_cast<uint64_t>(bit);
            if (!sink.end_field(field_start, position)) return EDITOR_ERR_NO_MEMORY;
            if (((masks.feeds >> bit) & 1) != 0) {
                sink.line_feed();
            } else if (!sink.delimiter(position)) {
                return EDITOR_ERR_NO_MEMORY;
            }
            field_start = position + 1;
        }
    }
    // The end of the text ends the last field, unless a quote is still open.
    if (quoted == 0 && !sink.end_field(field_start, len)) return EDITOR_ERR_NO_MEMORY;
    if (sink.count() == 0) return EDITOR_OK;
    *out_count = sink.count();
    *out_spans = sink.release();
    return EDITOR_OK;
}

}  // namespace csv_codec
