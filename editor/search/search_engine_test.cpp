#include "editor/search/search_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/buffer/piece_table.h"
#include "editor/search/regex_program.h"
#include "editor/search/text_query.h"
#include "naive_text_search.h"
#include "scratch_dir.h"

namespace editor {
namespace {

constexpr SearchOptions kCase{true, false, false};
constexpr SearchOptions kRegex{true, false, true};

// A table holding `text`, built by inserting it in random fragments at
// random places (so that matches fall across piece borders), on top of an
// original buffer with the first part of the text.
PieceTable table_of(const std::string& text, std::mt19937& rng) {
    std::uniform_int_distribution<size_t> frag(1, 9);
    const size_t original = text.empty() ? 0 : rng() % (text.size() / 2 + 1);
    // Insert the rest back to front at the end of the original part, each
    // fragment before the ones already there: the text comes out in order.
    PieceTable table(text.substr(0, original));
    size_t end = text.size();
    while (end > original) {
        const size_t n = std::min(frag(rng), end - original);
        table.insert(original, std::string_view(text).substr(end - n, n));
        end -= n;
    }
    return table;
}

// A table made of one piece per character of `text`.
PieceTable table_by_bytes(const std::string& text) {
    PieceTable table;
    for (size_t i = 0; i < text.size(); ++i) table.insert(i, text.substr(i, 1));
    return table;
}

TEST(SearchEngineTest, ChunkedTableBuildsTheText) {
    std::mt19937 rng(1);
    const std::string text = naive::random_text(rng, 500);
    const PieceTable table = table_of(text, rng);
    EXPECT_EQ(table.substr(0, table.size()), text);
    EXPECT_GT(table.pieces(table.snapshot()).size(), 20u);
}

TEST(SearchEngineTest, LiteralAgreesWithNaiveSearchOverPieces) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<size_t> len(0, 400);
    for (int round = 0; round < 400; ++round) {
        const std::string text = naive::random_text(rng, len(rng));
        const PieceTable table = table_of(text, rng);
        for (int q = 0; q < 4; ++q) {
            const std::string pattern = naive::random_pattern(rng, text);
            const SearchOptions options{q % 2 == 0, q >= 2, false};
            const auto info = [&] { return "pattern '" + pattern + "' text '" + text + "'"; };
            ASSERT_EQ(SearchEngine::find_all(table, pattern, options, {}), naive::find_all(pattern, text, options))
                << info();
            std::uniform_int_distribution<size_t> at(0, text.size() + 2);
            const size_t start = at(rng);
            const std::vector<Range> after = naive::find_overlapping(pattern, text, options, start, text.size());
            const std::optional<Range> next = SearchEngine::find_next(table, pattern, start, options);
            ASSERT_EQ(next.has_value(), !after.empty()) << info() << " start " << start;
            if (next) {
                ASSERT_EQ(*next, after.front()) << info() << " start " << start;
            }
            size_t from = at(rng);
            size_t to = at(rng);
            if (from > to) std::swap(from, to);
            ASSERT_EQ(SearchEngine::find_all_in_range(table, pattern, from, to, options),
                      naive::find_overlapping(pattern, text, options, from, std::min(to, text.size())))
                << info() << " range " << from << ".." << to;
        }
    }
}

TEST(SearchEngineTest, ExamplesOverPieces) {
    const PieceTable aaaa = table_by_bytes("aaaa");
    EXPECT_EQ(SearchEngine::find_all(aaaa, "aa", kCase, {}), (std::vector<Range>{{0, 2}, {2, 4}}));
    EXPECT_EQ(SearchEngine::find_all_in_range(aaaa, "aa", 0, 4, kCase),
              (std::vector<Range>{{0, 2}, {1, 3}, {2, 4}}));
    // A match starting at to - 1 counts even though it ends after `to`; one
    // starting at `to` does not.
    EXPECT_EQ(SearchEngine::find_all_in_range(aaaa, "aa", 0, 2, kCase), (std::vector<Range>{{0, 2}, {1, 3}}));
    EXPECT_EQ(SearchEngine::find_all_in_range(aaaa, "aa", 1, 9, kCase), (std::vector<Range>{{1, 3}, {2, 4}}));
    EXPECT_TRUE(SearchEngine::find_all_in_range(aaaa, "aa", 4, 9, kCase).empty());
    EXPECT_TRUE(SearchEngine::find_all_in_range(aaaa, "aa", 2, 2, kCase).empty());
    // find_next from inside a match finds the next one.
    const PieceTable cats = table_by_bytes("cat cat");
    EXPECT_EQ(SearchEngine::find_next(cats, "cat", 1, kCase), (Range{4, 7}));
    EXPECT_EQ(SearchEngine::find_next(cats, "cat", 7, kCase), std::nullopt);
    // The word rule reads the bytes beyond a piece.
    const PieceTable words = table_by_bytes("cats cat_ (cat)");
    EXPECT_EQ(SearchEngine::find_all(words, "cat", SearchOptions{true, true, false}, {}),
              (std::vector<Range>{{11, 14}}));
    // A match across a piece border is found once, with document offsets.
    PieceTable two(std::string("xxab"));
    two.insert(4, "cdyy");
    EXPECT_EQ(SearchEngine::find_all(two, "abcd", kCase, {}), (std::vector<Range>{{2, 6}}));
    EXPECT_EQ(SearchEngine::find_all(two, "ABCD", SearchOptions{}, {}), (std::vector<Range>{{2, 6}}));
    // Folded letters across a border.
    PieceTable greek(std::string("x\xCE"));
    greek.insert(2, "\xA3\xCE\x91");  // "ΣΑ" split inside its first letter
    EXPECT_EQ(SearchEngine::find_all(greek, "σα", SearchOptions{}, {}), (std::vector<Range>{{1, 5}}));
}

TEST(SearchEngineTest, EmptyPatternOrTableFindsNothing) {
    const PieceTable empty;
    const PieceTable text(std::string("abc"));
    for (const SearchOptions options : {kCase, kRegex, SearchOptions{}}) {
        EXPECT_TRUE(SearchEngine::find_all(empty, "a", options, {}).empty());
        EXPECT_TRUE(SearchEngine::find_all(text, "", options, {}).empty());
        EXPECT_EQ(SearchEngine::find_next(text, "", 0, options), std::nullopt);
        EXPECT_EQ(SearchEngine::find_next(text, "a", 3, options), std::nullopt);
        EXPECT_TRUE(SearchEngine::find_all_in_range(text, "", 0, 3, options).empty());
    }
}

TEST(SearchEngineTest, RegexAgreesWithTextQueryOverPieces) {
    const char* const patterns[] = {"a+", "^b", "c$", "\\bab", "[^a]b", "a\\n", "é|Ё", "b*", "(?i)ab", "\\n"};
    std::mt19937 rng(77);
    std::uniform_int_distribution<size_t> len(0, 300);
    for (int round = 0; round < 150; ++round) {
        const std::string text = naive::random_text(rng, len(rng));
        const PieceTable table = table_of(text, rng);
        for (const char* pattern : patterns) {
            const TextQuery query(pattern, kRegex);
            ASSERT_EQ(SearchEngine::find_all(table, pattern, kRegex, {}), query.find_all(text))
                << pattern << " in '" << text << "'";
            const uint64_t start = rng() % (text.size() + 1);
            const std::vector<Range> after = query.find_all_from(text, start);
            const std::optional<Range> next = SearchEngine::find_next(table, pattern, start, kRegex);
            ASSERT_EQ(next.has_value(), !after.empty()) << pattern << " from " << start << " in '" << text << "'";
            if (next) {
                ASSERT_EQ(*next, after.front()) << pattern << " from " << start;
            }
        }
    }
}

// The range form finds what a scan from the range's start finds, up to the
// range's end, wherever the range starts (a line start or inside a line).
TEST(SearchEngineTest, RegexInRangeAgreesWithAScanFromItsStart) {
    const char* const patterns[] = {"a+", "^b", "c$", "\\bab", "[^a]b", "a\\n", "é|Ё", "b*", "\\n"};
    std::mt19937 rng(91);
    std::uniform_int_distribution<size_t> len(1, 300);
    for (int round = 0; round < 150; ++round) {
        const std::string text = naive::random_text(rng, len(rng));
        const PieceTable table = table_of(text, rng);
        const uint64_t from = rng() % text.size();
        const uint64_t to = from + 1 + rng() % (text.size() - from + 3);
        for (const char* pattern : patterns) {
            std::vector<Range> expected = TextQuery(pattern, kRegex).find_all_from(text, from);
            std::erase_if(expected, [&](const Range& r) { return r.start >= to; });
            SearchOutcome outcome;
            ASSERT_EQ(SearchEngine::find_all_regex_in_range(table, pattern, from, to, kRegex, kNoMatchLimit, outcome),
                      expected)
                << pattern << " in [" << from << ", " << to << ") of '" << text << "'";
            EXPECT_TRUE(outcome.complete());
        }
    }
}

TEST(SearchEngineTest, RegexInRangeStopsAtItsLimitsAndCutsLongLines) {
    const PieceTable table(std::string("ab ab ab\nab"));
    SearchOutcome outcome;
    EXPECT_EQ(SearchEngine::find_all_regex_in_range(table, "ab", 0, 11, kRegex, 2, outcome),
              (std::vector<Range>{{0, 2}, {3, 5}}));
    EXPECT_EQ(outcome.stop, SearchStop::MatchLimit);
    // A match that starts inside the range may run past its end, up to its line's end.
    EXPECT_EQ(SearchEngine::find_all_regex_in_range(table, "b ab.*", 1, 2, kRegex, kNoMatchLimit, outcome),
              (std::vector<Range>{{1, 8}}));
    EXPECT_TRUE(SearchEngine::find_all_regex_in_range(table, "(", 0, 11, kRegex, kNoMatchLimit, outcome).empty());

    // One line longer than the reach past the range's end: read no further,
    // say so, and let no `$` match at the cut.
    std::string line(SearchEngine::kRangeLineReach + 4096, 'x');
    line += "\n";
    const PieceTable long_line(line);
    const std::vector<Range> ends =
        SearchEngine::find_all_regex_in_range(long_line, "x+$", 0, 10, kRegex, kNoMatchLimit, outcome);
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(outcome.windowed);
    EXPECT_EQ(SearchEngine::find_all_regex_in_range(long_line, "x$", 0, line.size(), kRegex, kNoMatchLimit, outcome),
              (std::vector<Range>{{line.size() - 2, line.size() - 1}}));
    EXPECT_FALSE(outcome.windowed);
}

TEST(SearchEngineTest, RegexLinesAndAnchors) {
    const PieceTable table = table_by_bytes("cat\ndog\na\nb");
    EXPECT_EQ(SearchEngine::find_all(table, "cat$", kRegex, {}), (std::vector<Range>{{0, 3}}));
    EXPECT_EQ(SearchEngine::find_all(table, "^dog$", kRegex, {}), (std::vector<Range>{{4, 7}}));
    EXPECT_TRUE(SearchEngine::find_all(table, "a\\nb", kRegex, {}).empty());
    EXPECT_EQ(SearchEngine::find_all(table, "x*", kRegex, {}), std::vector<Range>{});
    EXPECT_EQ(SearchEngine::find_next(table, "^.", 1, kRegex), (Range{4, 5}));  // not from inside a line
    EXPECT_EQ(SearchEngine::find_next(table, "o", 5, kRegex), (Range{5, 6}));
    EXPECT_EQ(SearchEngine::find_next(table, "o", 6, kRegex), std::nullopt);
}

TEST(SearchEngineTest, InvalidRegexReportsAndFindsNothing) {
    const PieceTable table(std::string("a(b"));
    EXPECT_EQ(SearchEngine::regex_error("a(", kRegex), "missing ): a(");
    EXPECT_EQ(SearchEngine::regex_error("a(", kCase), std::nullopt);  // literal search: no error
    EXPECT_EQ(SearchEngine::regex_error("a\\(", kRegex), std::nullopt);
    EXPECT_TRUE(SearchEngine::find_all(table, "a(", kRegex, {}).empty());
    EXPECT_EQ(SearchEngine::find_next(table, "a(", 0, kRegex), std::nullopt);
    EXPECT_EQ(SearchEngine::find_all(table, "a(", kCase, {}), (std::vector<Range>{{0, 2}}));
}

// The short form asks the callback before each literal match search and
// before each regex line, which callers that count calls rely on.
TEST(SearchEngineTest, CancelIsAskedBeforeEachSearch) {
    const PieceTable letters = table_by_bytes("aaaaaa");
    int calls = 0;
    auto after_three = [&] { return calls++ >= 3; };
    EXPECT_EQ(SearchEngine::find_all(letters, "a", kCase, after_three).size(), 3u);
    calls = 0;
    const PieceTable lines(std::string("a\na\na\na\na\n"));
    EXPECT_EQ(SearchEngine::find_all(lines, "a", kRegex, after_three).size(), 3u);
}

TEST(SearchEngineTest, LimitAndCancelSayTheSearchStoppedEarly) {
    const PieceTable lines(std::string("a\na\na\na\n"));
    for (const SearchOptions options : {kCase, kRegex}) {
        SearchOutcome outcome;
        EXPECT_EQ(SearchEngine::find_all(lines, "a", options, {}, 2, outcome).size(), 2u);
        EXPECT_EQ(outcome.stop, SearchStop::MatchLimit);
        EXPECT_EQ(SearchEngine::find_all(lines, "a", options, {}, 4, outcome).size(), 4u);
        EXPECT_TRUE(outcome.complete());
        int calls = 0;
        EXPECT_EQ(SearchEngine::find_all(lines, "a", options, [&] { return ++calls > 2; }, 100, outcome).size(), 2u);
        EXPECT_EQ(outcome.stop, SearchStop::Cancelled);
        EXPECT_EQ(SearchEngine::find_all_in_range(lines, "a", 0, 8, options, 3, outcome).size(), 3u);
        EXPECT_EQ(outcome.stop, SearchStop::MatchLimit);
    }
}

TEST(SearchEngineTest, CancelStopsALongStretchWithoutMatches) {
    const PieceTable table(std::string(40u << 20, 'x'));
    int calls = 0;
    SearchOutcome outcome;
    EXPECT_TRUE(SearchEngine::find_all(table, "y", kCase, [&] { return ++calls > 1; }, 10, outcome).empty());
    EXPECT_EQ(outcome.stop, SearchStop::Cancelled);
    EXPECT_EQ(calls, 2);  // once before the search, once after the first 16 MiB
}

TEST(SearchEngineTest, LineLongerThanTheWindowAcrossPieces) {
    const std::string body(kRegexWindowBytes + (2u << 20), 'x');
    PieceTable table(body);
    table.insert(body.size() - 50, "needle");
    table.insert(10, "needle");
    table.insert(table.size(), "\nneedle\n");
    const std::string text = table.substr(0, table.size());
    SearchOutcome outcome;
    const std::vector<Range> found = SearchEngine::find_all(table, "ne+dle", kRegex, {}, kNoMatchLimit, outcome);
    EXPECT_EQ(found, TextQuery("ne+dle", kRegex).find_all(text));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(outcome.windowed);
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(SearchEngine::find_next(table, "needle", 20, kRegex, {}, outcome), found[1]);
    EXPECT_TRUE(outcome.windowed);
    EXPECT_EQ(SearchEngine::find_next(table, "needle", found[1].end, kRegex, {}, outcome), found[2]);
}

// A file of lines, loaded into a table that maps it.
class MappedSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 20000; ++i) text_ += "line " + std::to_string(i) + (i % 7 == 0 ? " Needle\n" : " hay\n");
        path_ = dir_.write("doc.txt", text_);
        ASSERT_TRUE(table_.load_from_file(path_, 1));
        ASSERT_TRUE(table_.is_mapped());
    }
    ScratchDir dir_;
    std::string text_;
    std::filesystem::path path_;
    PieceTable table_;
};

TEST_F(MappedSearchTest, SearchesAMappedFile) {
    const SearchOptions any_case{};
    EXPECT_EQ(SearchEngine::find_all(table_, "needle", any_case, {}), naive::find_all("needle", text_, any_case));
    EXPECT_EQ(SearchEngine::find_all(table_, "[0-9]+ Needle$", kRegex, {}),
              TextQuery("[0-9]+ Needle$", kRegex).find_all(text_));
}

TEST_F(MappedSearchTest, FileTruncatedUnderTheMappingIsAReadError) {
    ASSERT_EQ(::truncate(path_.c_str(), 0), 0);
    for (const SearchOptions options : {kCase, kRegex}) {
        SearchOutcome outcome;
        SearchEngine::find_all(table_, "Needle", options, {}, kNoMatchLimit, outcome);
        EXPECT_EQ(outcome.stop, SearchStop::ReadError);
        SearchEngine::find_next(table_, "absent", 0, options, {}, outcome);
        EXPECT_EQ(outcome.stop, SearchStop::ReadError);
    }
}

// Search may run on any thread: several searches of one table whose file was
// cut all stop with a read error, and the table records the fault once.
TEST_F(MappedSearchTest, SearchesOnSeveralThreadsOfATruncatedFile) {
    ASSERT_EQ(::truncate(path_.c_str(), 0), 0);
    std::vector<std::thread> threads;
    std::vector<SearchStop> stops(4, SearchStop::None);
    for (size_t t = 0; t < stops.size(); ++t) {
        threads.emplace_back([&, t] {
            SearchOutcome outcome;
            SearchEngine::find_all(table_, "Needle", t % 2 ? kRegex : kCase, {}, kNoMatchLimit, outcome);
            if (table_.read_faulted() && !table_.last_error().empty()) stops[t] = outcome.stop;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const SearchStop stop : stops) EXPECT_EQ(stop, SearchStop::ReadError);
    EXPECT_EQ(table_.last_error(), "the file was truncated while open; reload it");
}

}  // namespace
}  // namespace editor
