// Reduces a document (or a query literal) to its distinct byte trigrams after
// a light case folding: ASCII letters, and the Latin-1, Cyrillic and Greek
// capitals of complete two-byte-or-longer UTF-8 sequences, become small
// letters, exactly as case-insensitive text search folds them. A trigram is
// b0 << 16 | b1 << 8 | b2 of three consecutive folded bytes; every byte value
// takes part, line breaks included.
//
//   TrigramCollector collector;
//   collector.begin();
//   collector.feed(part1);
//   collector.feed(part2);               // a sequence split here is joined
//   const auto& trigrams = collector.end();  // first-occurrence order
//
// A collector is used by one thread at a time and serves any number of
// documents; each document must be ended before the next begins.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace editor::cidx {

class TrigramCollector {
public:
    // Allocates the 2 MiB seen-bitmap, zeroed.
    TrigramCollector();

    // Starts a document; the list is emptied (its capacity kept).
    void begin();
    // Adds bytes of the current document; an empty view changes nothing.
    void feed(std::string_view bytes);
    // Finishes the document and returns its distinct trigrams, valid until
    // the next begin() or collect(). Only the bits this document set are
    // cleared, so the cost follows its distinct trigrams.
    const std::vector<uint32_t>& end();
    // begin(), feed(bytes) and end() in one call.
    const std::vector<uint32_t>& collect(std::string_view bytes);

private:
    // Emits the trigram ending in `byte` (already folded) when it is new.
    void push(unsigned char byte);
    // Pushes the bytes of an unfinished sequence unchanged.
    void flush_pending();
    // One byte through the whole state machine (pending sequences included).
    void step(unsigned char byte);
    void push_folded_sequence();

    static constexpr size_t kWords = (size_t{1} << 24) / 64;
    static constexpr size_t kBlock = 4096;

    struct FreeBitmap {
        void operator()(uint64_t* words) const;
    };

    std::unique_ptr<uint64_t[], FreeBitmap> seen_;
    std::vector<uint32_t> list_;
    uint32_t window_ = 0;
    uint32_t pushed_ = 0;  // bytes pushed in this document, saturating at 2
    unsigned char pending_[4] = {};
    uint32_t pending_count_ = 0;
    uint32_t pending_length_ = 0;
};

}  // namespace editor::cidx
