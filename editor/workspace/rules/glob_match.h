// The glob matcher behind every name rule of the workspace: ignore files,
// exclude lists, name globs and find-in-files filters. Paths are "/"-separated
// bytes; a single star never crosses "/", a double star at a segment start
// does.
#pragma once

#include <string_view>

namespace editor {

// The case rule of every match: with `ignore_case`, A to Z equal a to z; every
// other byte, 0x80 and above included, compares exactly.
inline unsigned char fold_ascii(unsigned char byte, bool ignore_case) {
    return ignore_case && static_cast<unsigned char>(byte - 'A') < 26 ? static_cast<unsigned char>(byte | 0x20) : byte;
}

inline bool bytes_equal_under(std::string_view a, std::string_view b, bool ignore_case) {
    if (a.size() != b.size()) return false;
    if (!ignore_case) return a == b;
    for (size_t k = 0; k < a.size(); ++k) {
        if (fold_ascii(static_cast<unsigned char>(a[k]), ignore_case) !=
            fold_ascii(static_cast<unsigned char>(b[k]), ignore_case)) {
            return false;
        }
    }
    return true;
}

inline bool starts_with_under(std::string_view text, std::string_view lead, bool ignore_case) {
    return text.size() >= lead.size() && bytes_equal_under(text.substr(0, lead.size()), lead, ignore_case);
}

inline bool ends_with_under(std::string_view text, std::string_view tail, bool ignore_case) {
    return text.size() >= tail.size() && bytes_equal_under(text.substr(text.size() - tail.size()), tail, ignore_case);
}

// True when `pattern` matches the whole of `text`. Allocates nothing; star
// runs cannot make it backtrack exponentially.
bool glob_match(std::string_view pattern, std::string_view text, bool ignore_case);

namespace detail {

// The outcomes of the recursive matcher.
enum class GlobOutcome : int {
    Match = 0,
    NoMatch = 1,
    StarHitSlash = 2,  // a single star reached "/" without a match: try the next segment
    TextEnded = 3,     // the text ran out with pattern left: no later start can match
};

GlobOutcome glob_at(std::string_view pattern, std::string_view text, bool ignore_case);

// The part of a glob after its last star, which every text the glob matches
// must end with: `offset` into the glob and `length`, the number of text
// bytes it matches (one per element). Absent (`offset` npos) when the glob has
// no star or ends with one.
struct GlobTail {
    size_t offset = static_cast<size_t>(-1);
    size_t length = 0;
};
GlobTail glob_tail(std::string_view glob);

}  // namespace detail

}  // namespace editor
