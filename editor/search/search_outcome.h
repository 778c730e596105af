// How completely a search looked at its text, so that callers can show a
// count as complete only when it is.
#pragma once

#include <cstdint>
#include <limits>

namespace editor {

// No cap on the number of matches a search collects.
inline constexpr uint64_t kNoMatchLimit = std::numeric_limits<uint64_t>::max();

// Why a search returned before it reached the end of its span.
enum class SearchStop : uint8_t {
    None = 0,        // the whole span was searched
    MatchLimit = 1,  // at least one more match exists beyond the match limit
    Cancelled = 2,   // the cancel callback (a cancel or a caller's budget) answered true
    ReadError = 3,   // the document's mapped file could not be read (it shrank underneath)
};

struct SearchOutcome {
    SearchStop stop = SearchStop::None;
    // A line longer than the regular-expression window was searched in
    // overlapping windows: a match there longer than the overlap is not found.
    bool windowed = false;

    bool complete() const { return stop == SearchStop::None && !windowed; }
};

}  // namespace editor
