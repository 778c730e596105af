// One line of an ignore file or exclude list, parsed once and matched without
// allocating: the common shapes ('name', '*', 'foo*', '*.log') are decided by
// one comparison, the rest by the glob matcher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

enum class PatternKind : uint32_t {
    Glob = 0,     // anything else; `literal` is the plain lead before the first special byte
    Literal = 1,  // no special byte; `literal` is the whole body
    Any = 2,      // unanchored, stars only
    Prefix = 3,   // unanchored 'foo*'; `literal` is the plain run
    Suffix = 4,   // unanchored '*.log'; `literal` is the plain tail
};

struct IgnorePattern {
    std::string text;     // the trimmed line, with its "!" and slashes
    std::string glob;     // the body: no "!", one trailing and one leading "/" removed
    std::string literal;  // what the fast path compares (see PatternKind)
    PatternKind kind = PatternKind::Glob;
    bool negated = false;   // a match re-includes
    bool dir_only = false;  // matches folders only
    bool anchored = false;  // matched against the whole path, not the last name
    // For Glob: the part after the last star, which a subject must end with
    // (a quick rejection before the full match); none when there is no star
    // or the body ends with one.
    size_t tail_offset = static_cast<size_t>(-1);
    size_t tail_length = 0;

    // Nothing for blank lines, comments and lines that reduce to nothing.
    static std::optional<IgnorePattern> parse(std::string_view line);

    // `path` is relative to the folder the pattern belongs to.
    bool matches(std::string_view path, bool is_dir, bool ignore_case) const;
    // The same, with `name` the bytes of `path` after its last "/" (all of
    // it when it has none), for callers that try many patterns on one path.
    bool matches(std::string_view path, std::string_view name, bool is_dir, bool ignore_case) const;
};

// The bytes of a "/"-separated path after its last "/"; all of it without one.
std::string_view last_name(std::string_view path);

}  // namespace editor
