#include "editor/search/bracket_match.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/buffer/piece_table.h"
#include "fragmented_piece_table.h"

namespace editor {
namespace {

using test_support::fragmented_piece_table;
using Pair = std::optional<std::pair<uint64_t, uint64_t>>;

TEST(BracketMatchTest, Cases) {
    struct Case {
        const char* name;
        std::string text;
        uint64_t caret;
        std::vector<InertRange> inert;
        uint64_t budget;
        Pair expected;
    };
    const std::vector<Case> cases = {
        {"bracket after the caret wins", "(a)(b)", 3, {}, 100, std::make_pair(3, 5)},
        {"bracket before the caret at the end", "x(a)", 4, {}, 100, std::make_pair(1, 3)},
        {"caret past the end", "x(a)", 40, {}, 100, std::make_pair(1, 3)},
        {"caret at 0 without bracket", "ab", 0, {}, 100, std::nullopt},
        {"no bracket around the caret", "(ab)", 2, {}, 100, std::nullopt},
        {"nested, outer pair", "(a(b)c)", 0, {}, 100, std::make_pair(0, 6)},
        {"nested, inner pair", "(a(b)c)", 2, {}, 100, std::make_pair(2, 4)},
        {"closing bracket walks back", "(a(b)c)", 7, {}, 100, std::make_pair(0, 6)},
        {"other kinds are ignored", "( ] )", 0, {}, 100, std::make_pair(0, 4)},
        {"square and curly", "[{}]", 1, {}, 100, std::make_pair(1, 2)},
        {"unmatched", "((a)", 0, {}, 100, std::nullopt},
        {"bracket inside an inert range", "a \"(\" )", 3, {{2, 3}}, 100, std::nullopt},
        {"inert brackets between the pair are skipped", "( \")\" )", 0, {{2, 3}}, 100, std::make_pair(0, 6)},
        {"inert brackets skipped going back", "( \"(\" )", 7, {{2, 3}}, 100, std::make_pair(0, 6)},
        {"several inert ranges", "(\")\"')')", 0, {{1, 3}, {4, 3}}, 100, std::make_pair(0, 7)},
        {"budget counts the bracket", "()", 0, {}, 2, std::make_pair(0, 1)},
        {"partner beyond the budget", "()", 0, {}, 1, std::nullopt},
        {"backward budget", "(abc)", 5, {}, 5, std::make_pair(0, 4)},
        {"backward partner beyond the budget", "(abc)", 5, {}, 4, std::nullopt},
        {"zero budget", "()", 0, {}, 0, std::nullopt},
        {"empty document", "", 0, {}, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        const PieceTable table = fragmented_piece_table(c.text, 8, 2);
        EXPECT_EQ(match_bracket_at(table, c.caret, c.inert, c.budget), c.expected) << c.name;
    }
}

TEST(BracketMatchTest, PairAcrossManyPieces) {
    std::string text = "{";
    for (int k = 0; k < 3000; ++k) text += k % 7 == 0 ? "{x}\n" : "a b\n";
    text += "}";
    const PieceTable table = fragmented_piece_table(text, 3, 5);
    EXPECT_EQ(match_bracket_at(table, 0, {}, text.size()), std::make_pair(uint64_t{0}, text.size() - 1));
    EXPECT_EQ(match_bracket_at(table, text.size(), {}, text.size()), std::make_pair(uint64_t{0}, text.size() - 1));
    EXPECT_EQ(match_bracket_at(table, 0, {}, text.size() - 1), std::nullopt);
}

}  // namespace
}  // namespace editor
