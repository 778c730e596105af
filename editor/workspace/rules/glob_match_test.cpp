#include "editor/workspace/rules/glob_match.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

struct GlobCase {
    const char* pattern;
    const char* text;
    bool ignore_case;
    bool expected;
};

TEST(GlobMatch, TableOfCases) {
    const GlobCase cases[] = {
        // A single star stays inside one segment.
        {"*.c", "a.c", false, true},
        {"*.c", "d/a.c", false, false},
        {"*", "", false, true},
        {"a*", "a", false, true},
        {"a*c", "abbbc", false, true},
        {"a*c", "ab/c", false, false},
        // Double stars at a segment start.
        {"**/a.c", "a.c", false, true},
        {"**/a.c", "x/y/a.c", false, true},
        {"**/a.c", "x/y/b.c", false, false},
        {"a/**/b", "a/b", false, true},
        {"a/**/b", "a/x/y/b", false, true},
        {"a/**/b", "a/x/y/c", false, false},
        {"a/**", "a/b/c", false, true},
        {"a/**", "a/", false, true},
        {"a/**", "a", false, false},
        {"**", "x/y/z", false, true},
        {"a**b", "a/b", false, false},
        {"a**b", "axxb", false, true},
        {"**x", "a/x", false, false},
        {"**x", "ax", false, true},
        {"x/**/*.c", "x/a/b/c.c", false, true},
        // "?" and sets never match "/".
        {"?", "/", false, false},
        {"a?c", "abc", false, true},
        {"[!a]", "/", false, false},
        {"[!a]", "b", false, true},
        {"[!a]", "a", false, false},
        {"[^a]", "b", false, true},
        {"[/]", "/", false, false},
        {"a[/]b", "a/b", false, false},
        // Set members.
        {"[]]", "]", false, true},
        {"[!]]", "]", false, false},
        {"[!]]", "x", false, true},
        {"[a-]", "a", false, true},
        {"[a-]", "-", false, true},
        {"[a-]", "b", false, false},
        {"[a-c]", "b", false, true},
        {"[a-c]", "d", false, false},
        {"[\\]]", "]", false, true},
        {"[Z-\\]]", "\\", false, true},
        {"[Z-\\]]", "a", false, false},
        {"[[:digit:]]", "5", false, false},
        {"[[:digit:]]", "d", false, false},  // a set of ":[dgit" followed by a literal "]"
        {"[[:digit:]]", "d]", false, true},
        // Unterminated sets are a literal "[".
        {"[", "[", false, true},
        {"[ab", "[ab", false, true},
        {"[ab", "a", false, false},
        {"x[", "x[", false, true},
        // Escapes.
        {"\\*", "*", false, true},
        {"\\*", "a", false, false},
        {"a\\", "a\\", false, true},
        {"\\ ", " ", false, true},
        {"\\#x", "#x", false, true},
        // Case rule.
        {"A*", "abc", true, true},
        {"A*", "abc", false, false},
        {"[a-c]", "B", true, true},
        {"[a-c]", "B", false, false},
        {"[A-C]", "b", true, true},
        {"\xC3\x89", "\xC3\xA9", true, false},  // É and é
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", false, true},
        {"*\xE6\x96\x87*", "\xE4\xB8\xAD\xE6\x96\x87.txt", false, true},  // CJK
        {"\xF0\x9F\x98\x80?", "\xF0\x9F\x98\x80x", false, true},       // emoji then one byte
        // An empty pattern matches only empty text.
        {"", "", false, true},
        {"", "a", false, false},
    };
    for (const GlobCase& c : cases) {
        EXPECT_EQ(glob_match(c.pattern, c.text, c.ignore_case), c.expected)
            << "pattern '" << c.pattern << "' text '" << c.text << "' ignore_case " << c.ignore_case;
    }
}

TEST(GlobMatch, OutcomesCutBacktrackingShort) {
    using detail::GlobOutcome;
    EXPECT_EQ(detail::glob_at("ab", "a", false), GlobOutcome::TextEnded);
    EXPECT_EQ(detail::glob_at("*b", "a/b", false), GlobOutcome::StarHitSlash);
    EXPECT_EQ(detail::glob_at("a", "b", false), GlobOutcome::NoMatch);

    // Star-heavy patterns against long subjects return at once.
    const std::string many_a(64 * 1024, 'a');
    EXPECT_FALSE(glob_match("*a*a*a*a*a*b", many_a, false));
    EXPECT_TRUE(glob_match("*a*a*a*a*a*", many_a, false));
    std::string segments;
    for (int k = 0; k < 2000; ++k) segments += "a/";
    segments += "c";
    EXPECT_FALSE(glob_match("**/*a*a*a*b", segments, false));
    EXPECT_TRUE(glob_match("**/c", segments, false));
    const std::string long_line(100 * 1024, 'x');
    EXPECT_TRUE(glob_match("*x", long_line, false));
}

}  // namespace
}  // namespace editor
