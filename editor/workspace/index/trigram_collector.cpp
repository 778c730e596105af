#include "editor/workspace/index/trigram_collector.h"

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

}  // namespace

TrigramCollector::TrigramCollector() : seen_(new uint64_t[kWords]()) {}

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
    const uint32_t length = pending_length_;
    static constexpr unsigned char kPayload[5] = {0, 0, 0x1F, 0x0F, 0x07};
    uint32_t cp = pending_[0] & kPayload[length];
    for (uint32_t i = 1; i < length; ++i) cp = (cp << 6) | (pending_[i] & 0x3F);
    if (cp <= kLastFoldable) {
        const uint32_t folded = fold_code_point(cp);
        if (folded != cp) {
            // Written back in the sequence's own length (overlong forms too).
            static constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
            uint32_t rest = folded;
            for (uint32_t i = length - 1; i > 0; --i) {
                pending_[i] = static_cast<unsigned char>(0x80 | (rest & 0x3F));
                rest >>= 6;
            }
            pending_[0] = static_cast<unsigned char>(kLead[length] | rest);
        }
    }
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
        if (pushed_ < 2 || pending_count_ != 0 || *p >= 0x80) {
            step(*p++);
            continue;
        }
        // Plain ASCII after the document's first two bytes: the emit step
        // inlined with the window in a register.
        uint32_t window = window_;
        uint64_t* const seen = seen_.get();
        do {
            const unsigned char byte = ascii_lower(*p++);
            window = ((window & 0xFFFF) << 8) | byte;
            uint64_t& word = seen[window >> 6];
            const uint64_t bit = uint64_t{1} << (window & 63);
            if ((word & bit) == 0) {
                word |= bit;
                list_.push_back(window);
            }
        } while (p < end && *p < 0x80);
        window_ = window;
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
