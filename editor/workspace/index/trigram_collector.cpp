#include "editor/workspace/index/trigram_collector.h"

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "editor/search/case_fold.h"

namespace editor::cidx {

namespace {

// Sequence length a lead byte opens (0: the byte is pushed on its own).
inline uint32_t sequence_length(unsigned char byte) {
    if (byte >= 0xC0 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF7) return 4;
    return 0;
}

inline bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Code points above this never change under the fold.
constexpr uint32_t kLastFoldable = 0x42F;

// Folds one complete sequence of `length` (2 to 4) bytes in place, in its
// own length (overlong forms too).
inline void fold_sequence(unsigned char* bytes, uint32_t length) {
    static constexpr unsigned char kPayload[5] = {0, 0, 0x1F, 0x0F, 0x07};
    static constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    uint32_t cp = bytes[0] & kPayload[length];
    for (uint32_t i = 1; i < length; ++i) cp = (cp << 6) | (bytes[i] & 0x3F);
    if (cp > kLastFoldable) return;
    const uint32_t folded = fold_code_point(cp);
    if (folded == cp) return;
    uint32_t rest = folded;
    for (uint32_t i = length - 1; i > 0; --i) {
        bytes[i] = static_cast<unsigned char>(0x80 | (rest & 0x3F));
        rest >>= 6;
    }
    bytes[0] = static_cast<unsigned char>(kLead[length] | rest);
}

// Folds bytes from `in` into `out` (the same number of bytes) until `room`
// bytes are done or a sequence is cut by the end of `room`, which is left to
// the byte-wise path; returns the bytes done.
size_t fold_block(const unsigned char* in, size_t room, unsigned char* out) {
    size_t i = 0;
    while (i < room) {
#if defined(__SSE2__)
        // Sixteen bytes at a time while none has its high bit set.
        while (i + 16 <= room) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            if (_mm_movemask_epi8(v) != 0) break;
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)),
                                                _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
            v = _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
            i += 16;
        }
        if (i >= room) break;
#endif
        const unsigned char byte = in[i];
        const uint32_t length = sequence_length(byte);
        if (length == 0) {
            out[i++] = ascii_lower(byte);
            continue;
        }
        uint32_t k = 1;
        while (k < length && i + k < room && is_continuation(in[i + k])) ++k;
        if (k < length && i + k == room) break;  // may go on past `room`
        std::memcpy(out + i, in + i, k);
        // A sequence cut short by another byte is taken unchanged.
        if (k == length) fold_sequence(out + i, length);
        i += k;
    }
    return i;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "trigrams are read from the buffer as little-endian words");

void TrigramCollector::FreeBitmap::operator()(uint64_t* words) const { std::free(words); }

TrigramCollector::TrigramCollector() {
    // One 2 MiB page where the system offers them: the probes then never
    // miss the TLB.
    constexpr size_t kBytes = kWords * sizeof(uint64_t);
    void* memory = std::aligned_alloc(kBytes, kBytes);
    if (memory == nullptr) throw std::bad_alloc();
    ::madvise(memory, kBytes, MADV_HUGEPAGE);
    std::memset(memory, 0, kBytes);
    seen_.reset(static_cast<uint64_t*>(memory));
}

void TrigramCollector::begin() {
    list_.clear();
    window_ = 0;
    pushed_ = 0;
    pending_count_ = 0;
    pending_length_ = 0;
}

inline void TrigramCollector::push(unsigned char byte) {
    window_ = ((window_ & 0xFFFF) << 8) | byte;
    if (pushed_ < 2) {
        ++pushed_;
        return;
    }
    uint64_t& word = seen_[window_ >> 6];
    const uint64_t bit = uint64_t{1} << (window_ & 63);
    if ((word & bit) == 0) {
        word |= bit;
        list_.push_back(window_);
    }
}

void TrigramCollector::flush_pending() {
    for (uint32_t i = 0; i < pending_count_; ++i) push(pending_[i]);
    pending_count_ = 0;
    pending_length_ = 0;
}

void TrigramCollector::push_folded_sequence() {
    const uint32_t length = pending_length_ < 4 ? pending_length_ : 4;
    fold_sequence(pending_, length);
    for (uint32_t i = 0; i < length; ++i) push(pending_[i]);
    pending_count_ = 0;
    pending_length_ = 0;
}

void TrigramCollector::step(unsigned char byte) {
    if (pending_count_ != 0) {
        if (is_continuation(byte)) {
            pending_[pending_count_++] = byte;
            if (pending_count_ == pending_length_) push_folded_sequence();
            return;
        }
        // A truncated sequence is not folded.
        flush_pending();
    }
    if (const uint32_t length = sequence_length(byte)) {
        pending_[0] = byte;
        pending_count_ = 1;
        pending_length_ = length;
        return;
    }
    push(ascii_lower(byte));
}

void TrigramCollector::feed(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    while (p < end) {
        if (pushed_ < 2 || pending_count_ != 0) {
            step(*p++);
            continue;
        }
        // Up to a block at once: folded into a buffer behind the two bytes
        // before it, so that every trigram is read from the buffer on its
        // own (no chain through the window) and tested without a branch on
        // the bitmap.
        unsigned char buffer[kBlock + 3];
        buffer[0] = static_cast<unsigned char>(window_ >> 8);
        buffer[1] = static_cast<unsigned char>(window_);
        const size_t run = fold_block(p, std::min<size_t>(static_cast<size_t>(end - p), kBlock), buffer + 2);
        if (run == 0) {
            // A sequence the feed ends inside: it stays pending.
            step(*p++);
            continue;
        }
        buffer[run + 2] = 0;
        p += run;
        // New trigrams go to a block-sized buffer first and then to the
        // list, which so grows only by what is new.
        uint32_t found[kBlock];
        size_t n = 0;
        uint64_t* const seen = seen_.get();
        uint32_t t = 0;
#pragma GCC unroll 4
        for (size_t i = 0; i < run; ++i) {
            uint32_t four;
            std::memcpy(&four, buffer + i, 4);
            t = __builtin_bswap32(four) >> 8;
            uint64_t& word = seen[t >> 6];
            const uint64_t w = word;
            found[n] = t;
            n += ((w >> (t & 63)) & 1) ^ 1;
            word = w | (uint64_t{1} << (t & 63));
        }
        list_.insert(list_.end(), found, found + n);
        window_ = t;
    }
}

const std::vector<uint32_t>& TrigramCollector::end() {
    flush_pending();
    uint64_t* const seen = seen_.get();
    for (const uint32_t t : list_) seen[t >> 6] = 0;
    return list_;
}

const std::vector<uint32_t>& TrigramCollector::collect(std::string_view bytes) {
    begin();
    feed(bytes);
    return end();
}

}  // namespace editor::cidx
