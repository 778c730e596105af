#include "editor/workspace/rules/ignore_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

TEST(IgnorePatternParse, LinesThatGiveNothing) {
    for (const char* line : {"", "\r", "#x", "#", "!", "/", "!/", "//", "   ", "!   ", " \r"}) {
        EXPECT_FALSE(IgnorePattern::parse(line).has_value()) << "'" << line << "'";
    }
}

struct ParseCase {
    std::string line;
    std::string text;
    std::string glob;
    PatternKind kind;
    std::string literal;
    bool negated;
    bool dir_only;
    bool anchored;
};

TEST(IgnorePatternParse, TableOfShapes) {
    const ParseCase cases[] = {
        {"x  ", "x", "x", PatternKind::Literal, "x", false, false, false},
        {"x\\ ", "x\\ ", "x\\ ", PatternKind::Glob, "x", false, false, false},
        {"x\\\\ ", "x\\\\", "x\\\\", PatternKind::Glob, "x", false, false, false},  // even backslashes: trimmed
        {"x\\  ", "x\\ ", "x\\ ", PatternKind::Glob, "x", false, false, false},
        {" #x", " #x", " #x", PatternKind::Literal, " #x", false, false, false},
        {"x\t", "x\t", "x\t", PatternKind::Literal, "x\t", false, false, false},
        {"\\#x", "\\#x", "\\#x", PatternKind::Glob, "", false, false, false},
        {"\\!x", "\\!x", "\\!x", PatternKind::Glob, "", false, false, false},
        {"!keep.log", "!keep.log", "keep.log", PatternKind::Literal, "keep.log", true, false, false},
        {"foo/", "foo/", "foo", PatternKind::Literal, "foo", false, true, false},
        {"/foo", "/foo", "foo", PatternKind::Literal, "foo", false, false, true},
        {"a/b", "a/b", "a/b", PatternKind::Literal, "a/b", false, false, true},
        {"!/a/b/\r", "!/a/b/", "a/b", PatternKind::Literal, "a/b", true, true, true},
        {"*", "*", "*", PatternKind::Any, "", false, false, false},
        {"***", "***", "***", PatternKind::Any, "", false, false, false},
        {"/*", "/*", "*", PatternKind::Glob, "", false, false, true},
        {"foo*", "foo*", "foo*", PatternKind::Prefix, "foo", false, false, false},
        {"foo**", "foo**", "foo**", PatternKind::Prefix, "foo", false, false, false},
        {"*.log", "*.log", "*.log", PatternKind::Suffix, ".log", false, false, false},
        {"**.log", "**.log", "**.log", PatternKind::Suffix, ".log", false, false, false},
        {"*.l?g", "*.l?g", "*.l?g", PatternKind::Glob, "", false, false, false},
        {"f*o", "f*o", "f*o", PatternKind::Glob, "f", false, false, false},
        {"src/*.cpp", "src/*.cpp", "src/*.cpp", PatternKind::Glob, "src/", false, false, true},
        {"src/foo*", "src/foo*", "src/foo*", PatternKind::Glob, "src/foo", false, false, true},
        {"\xD0\xB4\xD0\xBE\xD0\xBA*", "\xD0\xB4\xD0\xBE\xD0\xBA*", "\xD0\xB4\xD0\xBE\xD0\xBA*", PatternKind::Prefix,
         "\xD0\xB4\xD0\xBE\xD0\xBA", false, false, false},
    };
    for (const ParseCase& c : cases) {
        const std::optional<IgnorePattern> p = IgnorePattern::parse(c.line);
        ASSERT_TRUE(p.has_value()) << "'" << c.line << "'";
        EXPECT_EQ(p->text, c.text) << c.line;
        EXPECT_EQ(p->glob, c.glob) << c.line;
        EXPECT_EQ(p->kind, c.kind) << c.line;
        EXPECT_EQ(p->literal, c.literal) << c.line;
        EXPECT_EQ(p->negated, c.negated) << c.line;
        EXPECT_EQ(p->dir_only, c.dir_only) << c.line;
        EXPECT_EQ(p->anchored, c.anchored) << c.line;
    }
}

struct MatchCase {
    const char* line;
    const char* path;
    bool is_dir;
    bool ignore_case;
    bool expected;
};

TEST(IgnorePatternMatch, TableOfCases) {
    const MatchCase cases[] = {
        {"*.c", "d/a.c", false, false, true},  // unanchored: tried on the last name
        {"*.c", "d.c/a", false, false, false},
        {"foo/", "a/foo", true, false, true},
        {"foo/", "a/foo", false, false, false},
        {"/foo", "foo", false, false, true},
        {"/foo", "a/foo", false, false, false},
        {"a/b", "a/b", false, false, true},
        {"a/b", "x/a/b", false, false, false},
        {"a/b", "a/b/c", false, false, false},
        {"x\\ ", "x ", false, false, true},
        {"x  ", "x", false, false, true},
        {"x  ", "x ", false, false, false},
        {"\\#x", "#x", false, false, true},
        {"\\!x", "!x", false, false, true},
        {"*", "anything/at/all", false, false, true},
        // Fast paths compare under the list's case rule.
        {"README", "readme", false, true, true},
        {"README", "readme", false, false, false},
        {"Foo*", "foobar", false, true, true},
        {"Foo*", "foobar", false, false, false},
        {"*.LOG", "a/b.log", false, true, true},
        {"*.LOG", "a/b.log", false, false, false},
        {"Src/*.cpp", "src/a.CPP", false, true, true},
        {"Src/*.cpp", "src/a.cpp", false, false, false},
        {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", false, true, false},  // no folding past ASCII
        // Right-to-left and CJK names are plain bytes.
        {"*.\xD7\xA9\xD7\x9C", "x/\xD7\x90.\xD7\xA9\xD7\x9C", false, false, true},
        {"\xE6\x96\x87\xE4\xBB\xB6/", "a/\xE6\x96\x87\xE4\xBB\xB6", true, false, true},
        {"a/**/b", "a/x/y/b", false, false, true},
        {"**/b", "x/b", true, false, true},
        {"[", "[", false, false, true},
    };
    for (const MatchCase& c : cases) {
        const std::optional<IgnorePattern> p = IgnorePattern::parse(c.line);
        ASSERT_TRUE(p.has_value()) << c.line;
        EXPECT_EQ(p->matches(c.path, c.is_dir, c.ignore_case), c.expected)
            << "line '" << c.line << "' path '" << c.path << "' dir " << c.is_dir << " ic " << c.ignore_case;
    }
}

}  // namespace
}  // namespace editor
