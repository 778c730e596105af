#include "editor/workspace/search/regex_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/search/text_query.h"

namespace editor {
namespace {

// Text of words, some of which the patterns below look for, with case
// variants, characters whose case folds onto ASCII letters, RTL, CJK and
// emoji, empty lines and a few very long lines.
std::string random_text(std::mt19937& rng, size_t size) {
    static const char* const kWords[] = {
        "fanotify_add_mark", "FANOTIFY_REMOVE_MARK", "fanotify_", "_mark", "EXPORT_SYMBOL_GPL(foo)",
        "EXPORT_SYMBOL_GPL(", "export_symbol_gpl(bar)", "inotify_add_watch", "INOTIFY", "ab", "abc", "xyz",
        "\xE2\x84\xAA" "ernel", "\xC5\xBF" "tra\xC3\x9F" "e", "stra\xC3\x9F" "e", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
        "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80", "(", ")", "\n", "\n", "\n\n", " ", " "};
    std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> longline(0, 2000);
    std::string out;
    while (out.size() < size) {
        if (longline(rng) == 0) out.append(20000, 'q');
        out += kWords[word(rng)];
    }
    return out;
}

struct Found {
    std::vector<Range> ranges;
    SearchOutcome outcome;
    bool operator==(const Found& o) const {
        return ranges == o.ranges && outcome.stop == o.outcome.stop && outcome.windowed == o.outcome.windowed;
    }
};

TEST(RegexLines, FindsExactlyWhatTheLineByLineSearchFinds) {
    struct Pattern {
        const char* text;
        bool case_sensitive;
        bool narrows;  // the prefilter has atoms to go by
    };
    const Pattern patterns[] = {
        {"fanotify_\\w+_mark", true, true},
        {"EXPORT_SYMBOL_GPL\\(\\w+\\)", true, true},
        {"fanotify|inotify_add", false, true},
        {"(?i)kernel|strasse", true, true},
        {"straße|kernel", false, false},  // an atom outside ASCII
        {"^abc$", true, true},
        {"mark\\n", true, true},
        {"_mark$", true, true},
        {"\\babc\\b", true, true},
        {"abc|x", true, false},  // "x" is shorter than an atom: any line may match
        {".*", true, false},
        {"(ab)?c", true, false},
        {"a\\s+b", true, false},
    };
    std::mt19937 rng(50);
    for (const Pattern& p : patterns) {
        const TextQuery query(p.text, SearchOptions{p.case_sensitive, false, true});
        ASSERT_TRUE(query.is_valid()) << p.text;
        const RegexLines lines(query);
        EXPECT_EQ(lines.usable(), p.narrows) << p.text;
        for (int round = 0; round < 30; ++round) {
            const std::string text = random_text(rng, 1 + rng() % 6000);
            const uint64_t start = round % 3 == 0 ? 0 : rng() % (text.size() + 1);
            const uint64_t max = round % 4 == 0 ? 1 + rng() % 5 : kNoMatchLimit;
            Found want, got;
            want.ranges = query.find_all_from(text, start, max, want.outcome);
            got.ranges = find_matches(query, &lines, text, start, max, got.outcome);
            ASSERT_TRUE(got == want) << p.text << " round " << round << " start " << start << " max " << max;
        }
    }
}

TEST(RegexLines, LiteralQueriesAreNotItsBusiness) {
    const TextQuery query("fanotify", SearchOptions{});
    EXPECT_FALSE(RegexLines(query).usable());
}

}  // namespace
}  // namespace editor
