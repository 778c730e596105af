#include "editor/search/text_query.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/search/regex_program.h"
#include "naive_text_search.h"

namespace editor {
namespace {

constexpr SearchOptions kLiteral{};                 // case-insensitive
constexpr SearchOptions kCase{true, false, false};  // case-sensitive
constexpr SearchOptions kWord{true, true, false};   // case-sensitive, whole word
constexpr SearchOptions kRegex{true, false, true};

struct QueryCase {
    const char* pattern;
    SearchOptions options;
    const char* text;
    std::vector<Range> expected;
};

TEST(TextQueryTest, ExamplesTable) {
    const QueryCase cases[] = {
        // Folding: only characters of equal byte length match.
        {"straße", kLiteral, "STRASSE", {}},
        {"ÉCOLE", kLiteral, "une école", {{4, 10}}},
        {"ЁЖ", kLiteral, "ёж", {{0, 4}}},
        {"ΣΑ", kLiteral, "σα", {{0, 4}}},
        {"ÉCOLE", kCase, "une école", {}},
        // The whole-word rule.
        {"cat", kWord, "cat", {{0, 3}}},
        {"cat", kWord, "(cat)", {{1, 4}}},
        {"cat", kWord, "cat.", {{0, 3}}},
        {"cat", kWord, "cats", {}},
        {"cat", kWord, "_cat", {}},
        {"cat", kWord, "2cat", {}},
        {"cat", kWord, "écat", {}},
        {"cat", kWord, "cats cat", {{5, 8}}},  // a rejected candidate does not end the search
        // Literal matches do not overlap.
        {"aa", kCase, "aaaa", {{0, 2}, {2, 4}}},
        {"aa", kCase, "aaa", {{0, 2}}},
        // Regular expressions run line by line.
        {"a\\nb", kRegex, "a\nb", {}},
        {"a\\n", kRegex, "a\nb", {{0, 2}}},  // a line keeps its LF
        {"x*", kRegex, "axxb x", {{1, 3}, {5, 6}}},
        {"cat$", kRegex, "cat\ndog", {{0, 3}}},
        {"^dog", kRegex, "cat\ndog\nhotdog", {{4, 7}}},
        {"o$", kRegex, "go\nno", {{1, 2}, {4, 5}}},
        {"\\Ab", kRegex, "ab\nba", {{3, 4}}},  // \A is the start of each line
        {"CAT", SearchOptions{false, false, true}, "a cat", {{2, 5}}},
        {"c.t", SearchOptions{true, true, true}, "cats", {{0, 3}}},  // whole_word ignored for regex
    };
    for (const QueryCase& c : cases) {
        const TextQuery query(c.pattern, c.options);
        EXPECT_TRUE(query.is_valid()) << c.pattern;
        EXPECT_EQ(query.find_all(c.text), c.expected) << "pattern '" << c.pattern << "' text '" << c.text << "'";
    }
}

TEST(TextQueryTest, EmptyPatternMatchesNothing) {
    for (const SearchOptions options : {kLiteral, kCase, kWord, kRegex}) {
        const TextQuery query("", options);
        EXPECT_FALSE(query.is_valid());
        EXPECT_TRUE(query.find_all("abc").empty());
        EXPECT_TRUE(query.find_all("").empty());
    }
}

TEST(TextQueryTest, InvalidRegexGivesErrorTextAndNoMatches) {
    const TextQuery query("a(", kRegex);
    EXPECT_FALSE(query.is_valid());
    EXPECT_TRUE(query.find_all("a(b").empty());
    EXPECT_TRUE(query.can_match_raw("anything"));
    EXPECT_EQ(regex_compile_error("a(", true), "missing ): a(");  // the pattern as typed
    EXPECT_EQ(regex_compile_error("cat$", true), std::nullopt);
}

TEST(TextQueryTest, StartOffsetSearchesFromInsideALine) {
    const TextQuery caret("^b", kRegex);
    EXPECT_TRUE(caret.find_all_from("ab", 1).empty());  // not a line start
    EXPECT_EQ(caret.find_all_from("a\nb", 2), (std::vector<Range>{{2, 3}}));
    const TextQuery boundary("\\bdog", kRegex);
    EXPECT_TRUE(boundary.find_all_from("adog", 1).empty());
    EXPECT_EQ(boundary.find_all_from(" dog", 1), (std::vector<Range>{{1, 4}}));
    const TextQuery literal("ab", kCase);
    EXPECT_EQ(literal.find_all_from("abab", 1), (std::vector<Range>{{2, 4}}));
    EXPECT_TRUE(literal.find_all_from("abab", 5).empty());
}

TEST(TextQueryTest, LiteralAgreesWithNaiveSearch) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<size_t> len(0, 120);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = naive::random_text(rng, len(rng));
        const std::string pattern = naive::random_pattern(rng, text);
        const SearchOptions options{round % 2 == 0, round % 4 < 2, false};
        std::uniform_int_distribution<size_t> start_at(0, text.size());
        const size_t start = start_at(rng);
        const TextQuery query(pattern, options);
        ASSERT_EQ(query.find_all_from(text, start), naive::find_all(pattern, text, options, start))
            << "pattern '" << pattern << "' text '" << text << "' start " << start;
    }
}

TEST(TextQueryTest, SizesOfALiteralMatch) {
    struct SizeCase {
        const char* pattern;
        SearchOptions options;
        uint64_t newlines;
        uint64_t bytes;
    };
    const SizeCase cases[] = {
        {"abc", kLiteral, 0, 3},      {"a\r\nb", kLiteral, 1, 4}, {"a\rb\nc", kLiteral, 2, 5},
        {"\r\r\n", kLiteral, 2, 3},   {"é", kLiteral, 0, 2},      {"a\nb", kRegex, 0, 0},
    };
    for (const SizeCase& c : cases) {
        const TextQuery query(c.pattern, c.options);
        EXPECT_EQ(query.max_newlines(), c.newlines) << c.pattern;
        EXPECT_EQ(query.match_bytes(), c.bytes) << c.pattern;
    }
}

TEST(TextQueryTest, RawPrefilterSaysNoOnlyWithoutAMatch) {
    EXPECT_FALSE(TextQuery("xyz", kCase).can_match_raw("abc xy z"));
    EXPECT_FALSE(TextQuery("ABC", kCase).can_match_raw("xabcx"));
    EXPECT_TRUE(TextQuery("ABC", kLiteral).can_match_raw("xabcx"));
    EXPECT_FALSE(TextQuery("abcd", kLiteral).can_match_raw("abc"));
    // Queries that cannot be tested on raw bytes always say yes.
    EXPECT_TRUE(TextQuery("zzz", kRegex).can_match_raw("abc"));
    EXPECT_TRUE(TextQuery("é", kLiteral).can_match_raw("abc"));
    EXPECT_TRUE(TextQuery("a\nb", kLiteral).can_match_raw("abc"));
    EXPECT_TRUE(TextQuery("a\rb", kCase).can_match_raw("abc"));

    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> len(0, 100);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = naive::random_text(rng, len(rng));
        const std::string pattern = naive::random_pattern(rng, text);
        const SearchOptions options{round % 2 == 0, round % 3 == 0, false};
        const TextQuery query(pattern, options);
        if (!query.find_all(text).empty()) {
            ASSERT_TRUE(query.can_match_raw(text)) << "pattern '" << pattern << "' text '" << text << "'";
        }
    }
}

TEST(TextQueryTest, MatchLimitReportsThatMoreExist) {
    for (const SearchOptions options : {kCase, kRegex}) {
        const TextQuery query("a", options);
        SearchOutcome outcome;
        EXPECT_EQ(query.find_all_from("aaaa", 0, 2, outcome).size(), 2u);
        EXPECT_EQ(outcome.stop, SearchStop::MatchLimit);
        EXPECT_FALSE(outcome.complete());
        EXPECT_EQ(query.find_all_from("aaaa", 0, 4, outcome).size(), 4u);
        EXPECT_TRUE(outcome.complete());  // exactly the limit: nothing was left out
    }
}

TEST(TextQueryTest, LineLongerThanTheWindowIsSearchedInWindows) {
    std::string text(kRegexWindowBytes + (1u << 20), 'x');
    text.replace(10, 6, "needle");
    text.replace(text.size() - 100, 6, "needle");
    text += "\nneedle";
    const TextQuery query("needle", kRegex);
    SearchOutcome outcome;
    const std::vector<Range> found = query.find_all_from(text, 0, kNoMatchLimit, outcome);
    const uint64_t late = text.size() - 7 - 100;
    EXPECT_EQ(found, (std::vector<Range>{{10, 16}, {late, late + 6}, {text.size() - 6, text.size()}}));
    EXPECT_TRUE(outcome.windowed);
    EXPECT_FALSE(outcome.complete());

    const std::string short_line(1000, 'x');
    query.find_all_from(short_line, 0, kNoMatchLimit, outcome);
    EXPECT_TRUE(outcome.complete());
}

TEST(TextQueryTest, OneQueryServesManyThreads) {
    std::mt19937 rng(5);
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i) texts.push_back(naive::random_text(rng, 3000));
    for (const auto& [pattern, options] :
         {std::pair{"a[bB]|é", SearchOptions{false, false, true}}, std::pair{"ab", SearchOptions{false, true, false}}}) {
        const TextQuery query(pattern, options);
        std::vector<std::vector<Range>> expected;
        for (const std::string& t : texts) expected.push_back(query.find_all(t));
        std::vector<int> mismatches(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 5; ++round) {
                    for (size_t i = 0; i < texts.size(); ++i) {
                        if (query.find_all(texts[i]) != expected[i]) ++mismatches[t];
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(mismatches, std::vector<int>(8, 0)) << pattern;
    }
}

}  // namespace
}  // namespace editor
