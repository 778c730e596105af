#include "editor/search/literal_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editor/search/case_fold.h"
#include "naive_text_search.h"

namespace editor {
namespace {

struct FoldCase {
    const char* pattern;
    const char* text;
    bool case_sensitive;
    bool match;
};

TEST(LiteralMatcherTest, FoldingTable) {
    const FoldCase cases[] = {
        {"straße", "STRASSE", false, false},  // different byte lengths never match
        {"ÉCOLE", "école", false, true},
        {"ЁЖ", "ёж", false, true},
        {"ΣΑ", "σα", false, true},
        {"ΣΑ", "σα", true, false},
        {"Hello", "hELLO", false, true},
        {"Hello", "hELLO", true, false},
        {"Ѐ", "ѐ", false, true},            // U+0400 -> U+0450
        {"Я", "я", false, true},            // U+042F -> U+044F
        {"Þ", "þ", false, true},            // U+00DE -> U+00FE
        {"×", "÷", false, false},           // U+00D7 is not a letter
        {"\xCE\xA2", "\xCF\x82", false, false},  // U+03A2 is left alone
        {"ß", "ß", false, true},
        {"\xC3", "\xC3", false, true},      // a lone byte compares as itself
        {"\xC3", "\xE3", false, false},     // ... and is not folded like U+00C3
        {"a\xC3", "A\xC3", false, true},
        {"@", "`", false, false},           // OR 0x20 only for letters
        {"[", "{", false, false},
    };
    for (const FoldCase& c : cases) {
        const LiteralMatcher matcher(c.pattern, c.case_sensitive);
        const std::string text = c.text;
        const bool found = matcher.find_in(text, 0) == 0 && std::string(c.pattern).size() == text.size();
        EXPECT_EQ(found, c.match) << c.pattern << " / " << c.text << " case_sensitive=" << c.case_sensitive;
        EXPECT_EQ(naive::match_at(c.pattern, text, 0, c.case_sensitive), c.match) << c.pattern;
    }
}

TEST(LiteralMatcherTest, DecodesOnlyWithinTheAvailableBytes) {
    const unsigned char e_acute[] = {0xC3, 0xA9};
    EXPECT_EQ(decode_utf8_char(e_acute, 2).value, 0xE9u);
    EXPECT_EQ(decode_utf8_char(e_acute, 2).length, 2u);
    EXPECT_TRUE(decode_utf8_char(e_acute, 1).lone);
    const unsigned char bad[] = {0xE2, 0x41, 0x41};
    EXPECT_TRUE(decode_utf8_char(bad, 3).lone);
    const unsigned char continuation[] = {0x80};
    EXPECT_TRUE(decode_utf8_char(continuation, 1).lone);
}

// The vector filter, the memchr streams and the per-position fallback must
// all find exactly what a position-by-position comparison finds.
TEST(LiteralMatcherTest, AgreesWithNaiveSearchOnRandomTexts) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<size_t> text_len(0, 200);
    for (int round = 0; round < 4000; ++round) {
        const std::string text = naive::random_text(rng, text_len(rng));
        std::string pattern = naive::random_pattern(rng, text);
        if (round % 50 == 0 && text.size() > 40) pattern = text.substr(3, 20);  // longer than one vector step
        const bool case_sensitive = round % 2 == 0;
        const LiteralMatcher matcher(pattern, case_sensitive);
        std::uniform_int_distribution<size_t> start_at(0, text.size());
        const size_t start = start_at(rng);
        size_t expected = LiteralMatcher::npos;
        for (size_t p = start; p + pattern.size() <= text.size(); ++p) {
            if (naive::match_at(pattern, text, p, case_sensitive)) {
                expected = p;
                break;
            }
        }
        ASSERT_EQ(matcher.find_in(text, start), expected)
            << "pattern '" << pattern << "' text '" << text << "' start " << start << " cs " << case_sensitive;
    }
}

TEST(LiteralMatcherTest, EdgesOfTheBuffer) {
    const LiteralMatcher ab("ab", true);
    EXPECT_EQ(ab.find_in("", 0), LiteralMatcher::npos);
    EXPECT_EQ(ab.find_in("a", 0), LiteralMatcher::npos);
    EXPECT_EQ(ab.find_in("ab", 0), 0u);
    EXPECT_EQ(ab.find_in("ab", 1), LiteralMatcher::npos);
    EXPECT_EQ(ab.find_in("ab", 5), LiteralMatcher::npos);
    std::string long_text(1000, 'x');
    long_text += "ab";
    EXPECT_EQ(ab.find_in(long_text, 0), 1000u);
    const LiteralMatcher empty("", true);
    EXPECT_EQ(empty.find_in("abc", 0), LiteralMatcher::npos);
}

}  // namespace
}  // namespace editor
