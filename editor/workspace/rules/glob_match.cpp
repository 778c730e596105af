#include "editor/workspace/rules/glob_match.h"

#include <cstddef>

namespace editor {
namespace detail {
namespace {

struct SetRead {
    bool terminated = false;
    bool member = false;  // the byte belongs to the set, negation applied
    size_t end = 0;       // the pattern position past the closing "]"
};

bool in_range(unsigned char byte, unsigned char low, unsigned char high, bool ignore_case) {
    if (byte >= low && byte <= high) return true;
    if (!ignore_case) return false;
    const unsigned char lower = fold_ascii(byte, true);
    const unsigned char upper =
        static_cast<unsigned char>(byte - 'a') < 26 ? static_cast<unsigned char>(byte & ~0x20) : byte;
    return (lower >= low && lower <= high) || (upper >= low && upper <= high);
}

// Reads the set that opens at `pattern[open]` and judges `byte` against it.
SetRead read_set(std::string_view pattern, size_t open, unsigned char byte, bool ignore_case) {
    SetRead read;
    size_t k = open + 1;
    bool negated = false;
    if (k < pattern.size() && (pattern[k] == '!' || pattern[k] == '^')) {
        negated = true;
        ++k;
    }
    bool first = true;
    bool hit = false;
    while (k < pattern.size()) {
        if (pattern[k] == ']' && !first) {
            read.terminated = true;
            read.end = k + 1;
            read.member = hit != negated;
            return read;
        }
        first = false;
        unsigned char low;
        if (pattern[k] == '\\' && k + 1 < pattern.size()) {
            low = static_cast<unsigned char>(pattern[k + 1]);
            k += 2;
        } else {
            low = static_cast<unsigned char>(pattern[k]);
            k += 1;
        }
        unsigned char high = low;
        if (k + 1 < pattern.size() && pattern[k] == '-' && pattern[k + 1] != ']') {
            if (pattern[k + 1] == '\\' && k + 2 < pattern.size()) {
                high = static_cast<unsigned char>(pattern[k + 2]);
                k += 3;
            } else {
                high = static_cast<unsigned char>(pattern[k + 1]);
                k += 2;
            }
        }
        if (!hit && in_range(byte, low, high, ignore_case)) hit = true;
    }
    return read;  // unterminated
}

GlobOutcome match_star(std::string_view pattern, size_t i, std::string_view text, size_t j, bool ignore_case) {
    const bool at_segment_start = i == 0 || pattern[i - 1] == '/';
    if (at_segment_start && i + 1 < pattern.size() && pattern[i + 1] == '*') {
        if (i + 2 == pattern.size()) return GlobOutcome::Match;
        if (pattern[i + 2] == '/') {
            const std::string_view rest = pattern.substr(i + 3);
            for (;;) {
                const GlobOutcome r = glob_at(rest, text.substr(j), ignore_case);
                if (r == GlobOutcome::Match || r == GlobOutcome::TextEnded) return r;
                const size_t slash = text.find('/', j);
                if (slash == std::string_view::npos) return GlobOutcome::TextEnded;
                j = slash + 1;
            }
        }
    }
    while (i < pattern.size() && pattern[i] == '*') ++i;
    const std::string_view rest = pattern.substr(i);
    for (;;) {
        const GlobOutcome r = glob_at(rest, text.substr(j), ignore_case);
        if (r != GlobOutcome::NoMatch) return r;
        if (j == text.size()) return GlobOutcome::TextEnded;
        if (text[j] == '/') return GlobOutcome::StarHitSlash;
        ++j;
    }
}

}  // namespace

GlobOutcome glob_at(std::string_view pattern, std::string_view text, bool ignore_case) {
    if (pattern.empty()) return text.empty() ? GlobOutcome::Match : GlobOutcome::NoMatch;
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        if (i == pattern.size()) return j == text.size() ? GlobOutcome::Match : GlobOutcome::NoMatch;
        const char c = pattern[i];
        if (c == '*') return match_star(pattern, i, text, j, ignore_case);
        if (j == text.size()) return GlobOutcome::TextEnded;
        const auto t = static_cast<unsigned char>(text[j]);
        unsigned char literal;
        if (c == '\\') {
            if (i + 1 < pattern.size()) {
                literal = static_cast<unsigned char>(pattern[i + 1]);
                i += 2;
            } else {
                literal = '\\';
                i += 1;
            }
        } else if (c == '[') {
            const SetRead set = read_set(pattern, i, t, ignore_case);
            if (set.terminated) {
                if (t == '/' || !set.member) return GlobOutcome::NoMatch;
                i = set.end;
                ++j;
                continue;
            }
            literal = '[';
            i += 1;
        } else if (c == '?') {
            if (t == '/') return GlobOutcome::NoMatch;
            ++i;
            ++j;
            continue;
        } else {
            literal = static_cast<unsigned char>(c);
            i += 1;
        }
        if (fold_ascii(literal, ignore_case) != fold_ascii(t, ignore_case)) return GlobOutcome::NoMatch;
        ++j;
    }
}

GlobTail glob_tail(std::string_view glob) {
    GlobTail tail;
    size_t elements = 0;
    bool any_star = false;
    size_t i = 0;
    while (i < glob.size()) {
        const char c = glob[i];
        if (c == '*') {
            any_star = true;
            while (i < glob.size() && glob[i] == '*') ++i;
            // After "**/" the rest may also match from the text's start, so
            // the "/" is not part of what the text must end with.
            if (i < glob.size() && glob[i] == '/') ++i;
            tail.offset = i;
            elements = 0;
            continue;
        }
        if (c == '\\') {
            i += i + 1 < glob.size() ? 2 : 1;
        } else if (c == '[') {
            const SetRead set = read_set(glob, i, 0, false);
            i = set.terminated ? set.end : i + 1;
        } else {
            ++i;
        }
        ++elements;
    }
    if (!any_star || elements == 0) return GlobTail{};
    tail.length = elements;
    return tail;
}

}  // namespace detail

bool glob_match(std::string_view pattern, std::string_view text, bool ignore_case) {
    return detail::glob_at(pattern, text, ignore_case) == detail::GlobOutcome::Match;
}

}  // namespace editor
