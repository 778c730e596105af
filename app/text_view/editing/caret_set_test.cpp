#include "app/text_view/editing/caret_set.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/editing/caret_steps.h"
#include "editor/document/document.h"

namespace zun_app {
namespace {

std::unique_ptr<editor::Document> document_of(std::string text, bool raw = false) {
    auto doc = std::make_unique<editor::Document>();
    doc->table = editor::PieceTable(std::move(text));
    doc->keep_bytes = raw;
    return doc;
}

using Pair = std::pair<uint64_t, uint64_t>;  // anchor, head

std::vector<Pair> pairs(const CaretSet& set) {
    std::vector<Pair> out;
    for (const Caret& c : set.items) out.emplace_back(c.anchor, c.head);
    return out;
}

CaretSet set_of(const std::vector<Pair>& carets) {
    CaretSet set;
    set.items.clear();
    for (const auto& [anchor, head] : carets) set.items.push_back(Caret::spanning(anchor, head));
    return set;
}

TEST(CaretSet, NormalisingSortsAndMergesCaretsThatMeet) {
    struct Case {
        const char* what;
        std::vector<Pair> in;
        std::vector<Pair> out;
    };
    const std::vector<Case> cases{
        {"equal carets", {{3, 3}, {3, 3}}, {{3, 3}}},
        {"apart", {{5, 5}, {1, 1}}, {{1, 1}, {5, 5}}},
        {"overlapping forward", {{2, 6}, {4, 9}}, {{2, 9}}},
        {"overlapping backward", {{6, 2}, {9, 4}}, {{9, 2}}},
        {"touching selections", {{3, 5}, {0, 3}}, {{0, 5}}},
        {"empty caret at a selection's end", {{3, 3}, {0, 3}}, {{0, 3}}},
        {"empty caret at a selection's start", {{2, 2}, {2, 7}}, {{2, 7}}},
        {"empty caret inside", {{4, 4}, {2, 8}}, {{2, 8}}},
        {"equal heads, other anchors", {{5, 5}, {5, 2}}, {{5, 2}}},
        {"mixed directions", {{1, 4}, {6, 3}}, {{1, 6}}},
        {"chain of three", {{0, 2}, {4, 1}, {4, 9}, {12, 12}}, {{0, 9}, {12, 12}}},
        {"none", {}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        CaretSet set = set_of(c.in);
        set.normalize_and_dedup();
        EXPECT_EQ(pairs(set), c.out) << c.what;
    }

    // A merged caret keeps the hints of the caret whose head it keeps.
    CaretSet hinted = set_of({{2, 6}, {4, 9}});
    hinted.items[0].preferred_column = 7;
    hinted.items[1].preferred_column = 9;
    hinted.normalize_and_dedup();
    EXPECT_EQ(hinted.items[0].preferred_column, 9u);
}

TEST(CaretSet, ClampingNeverLeavesAnOffsetPastTheEnd) {
    CaretSet set = set_of({{40, 50}, {7, 30}, {2, 2}});
    set.clamp_to(10);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{2, 2}, {7, 10}}));
}

TEST(CaretSet, SettersAndPerCaretCalls) {
    CaretSet set = set_of({{0, 0}, {5, 5}, {9, 9}, {1, 5}});
    set.items[1].preferred_column = 3;
    set.set_primary_range(2, 5);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{2, 5}, {9, 9}}));
    EXPECT_EQ(set.primary().preferred_column, Caret::kNoColumn);

    set.items[0].preferred_column = 4;
    set.items[0].preferred_x = 12.5f;
    set.collapse_to_primary();
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{2, 5}}));
    EXPECT_EQ(set.primary().preferred_column, Caret::kNoColumn);
    EXPECT_EQ(set.primary().preferred_x, Caret::kNoX);

    set = set_of({{1, 1}, {8, 8}, {4, 4}});
    std::vector<uint64_t> visited;
    set.apply_per_caret([&](Caret& c) {
        visited.push_back(c.head);
        c.head = c.anchor = c.head / 4;  // 8 -> 2, 4 -> 1, 1 -> 0
    });
    EXPECT_EQ(visited, (std::vector<uint64_t>{8, 4, 1}));
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{0, 0}, {1, 1}, {2, 2}}));

    set.chains.push_back({});
    set.reset_to(6);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{6, 6}}));
    EXPECT_EQ(set.chains.size(), 1u);
}

TEST(CaretSet, VerticalMovesKeepTheirColumn) {
    // Line 0 has 12 columns, line 1 three, line 2 twenty; line 3 a TAB.
    const auto doc = document_of("0123456789ab\nabc\n01234567890123456789\n\tX");
    CaretSet set;
    set.reset_to(10);
    set.move_vertical(false, *doc, 1);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{16, 16}})) << "column 3, the end of line 1";
    set.move_vertical(false, *doc, 1);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{27, 27}})) << "back on column 10";
    EXPECT_EQ(set.primary().preferred_column, 10u);

    set.reset_to(19);  // line 2, column 2: inside the TAB's span below
    set.move_vertical(true, *doc, 1);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{19, 38}})) << "before the TAB, the anchor kept";
    set.reset_to(21);  // column 4: after the TAB
    set.move_vertical(false, *doc, 1);
    EXPECT_EQ(set.primary().head, 39u);

    set.reset_to(5);
    set.move_vertical(false, *doc, -1);
    EXPECT_EQ(set.primary().head, 0u);
    set.reset_to(38);
    set.move_vertical(false, *doc, 1);
    EXPECT_EQ(set.primary().head, doc->table.size());

    // Carets that meet become one.
    set = set_of({{3, 3}, {15, 15}});
    set.move_vertical(false, *doc, -5);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{0, 0}}));
}

TEST(CaretSet, WordMovesCrossLines) {
    const auto doc = document_of("foo bar\n  baz  qux\n\nend");
    //                            0   4   8 10   15  19 20
    struct Case {
        uint64_t from;
        bool next;
        uint64_t to;
    };
    for (const Case& c : {
             Case{8, false, 4},     // at a line start: the last word of the line before
             Case{19, false, 15},   // an empty line: the line before's last word
             Case{0, false, 0},
             Case{6, false, 4},
             Case{7, true, 13},     // at a line end: the end of the next line's first word
             Case{18, true, 19},    // the next line is empty: its start
             Case{19, true, 23},
             Case{23, true, 23},    // the document end stays
             Case{1, true, 3},
         }) {
        CaretSet set;
        set.reset_to(c.from);
        set.items[0].preferred_column = 5;
        if (c.next)
            set.move_word_next(false, *doc);
        else
            set.move_word_prev(false, *doc);
        EXPECT_EQ(set.primary().head, c.to) << c.from << (c.next ? " next" : " prev");
        EXPECT_EQ(set.primary().anchor, c.to);
        EXPECT_EQ(set.primary().preferred_column, Caret::kNoColumn);
    }
    CaretSet extend;
    extend.reset_to(4);
    extend.move_word_next(true, *doc);
    EXPECT_EQ(pairs(extend), (std::vector<Pair>{{4, 7}}));
}

TEST(CaretSet, RawCrLfDocumentsNeverGetACaretBetweenCrAndLf) {
    const auto doc = document_of("foo bar\r\nbaz\r\n\r\n0123456789\r\nab\r\nlast", true);
    CaretSet words;
    words.reset_to(4);
    words.move_word_next(false, *doc);
    EXPECT_EQ(words.primary().head, 7u) << "the end of bar, before the CR";
    words.move_word_next(false, *doc);
    EXPECT_EQ(words.primary().head, 12u);
    words.reset_to(9);
    words.move_word_prev(false, *doc);
    EXPECT_EQ(words.primary().head, 4u);

    CaretSet down;
    down.reset_to(26);  // line 3, column 10, before its CR
    down.move_vertical(false, *doc, 1);
    EXPECT_EQ(down.primary().head, 30u) << "the end of \"ab\", before its CR";

    // Every move from every offset.
    const uint64_t size = doc->table.size();
    for (uint64_t pos = 0; pos <= size; ++pos) {
        for (int move = 0; move < 4; ++move) {
            CaretSet set;
            set.reset_to(pos);
            if (move == 0) set.move_word_next(false, *doc);
            if (move == 1) set.move_word_prev(false, *doc);
            if (move == 2) set.move_vertical(false, *doc, 1);
            if (move == 3) set.move_vertical(false, *doc, -1);
            EXPECT_FALSE(is_inside_crlf(doc->table, set.primary().head)) << "move " << move << " from " << pos;
        }
    }
    EXPECT_EQ(CaretSet::line_text(*doc, 0), "foo bar\r");
    EXPECT_EQ(CaretSet::line_text(*doc, 5), "last");
    EXPECT_EQ(CaretSet::line_text(*doc, 9), "");
}

TEST(CaretSet, SelectLineGrowsOneLineAtATime) {
    const auto doc = document_of("l0\nl1\nl2\nl3\nline four\nl5\nl6");
    const uint64_t line4 = doc->table.offset_of_line(4);
    const uint64_t line5 = doc->table.offset_of_line(5);
    const uint64_t line6 = doc->table.offset_of_line(6);
    CaretSet set = set_of({{line4 + 3, line4 + 3}, {1, 1}});
    set.expand_selection_to_line(*doc);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{line4, line5}}));
    set.expand_selection_to_line(*doc);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{line4, line6}}));
    set.expand_selection_to_line(*doc);
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{line4, doc->table.size()}}));
}

TEST(CaretSet, SemanticChainsGrowAndShrink) {
    CaretSet set = set_of({{5, 5}, {20, 22}});
    CaretSet::SelectionChain first{{{4, 7}, {4, 7}, {2, 9}, {0, 30}}, 5, 5, -1};
    CaretSet::SelectionChain second{{{20, 22}, {18, 25}}, 20, 22, -1};
    set.set_selection_chains({first});
    EXPECT_TRUE(set.chains.empty()) << "one chain for two carets is refused";
    set.set_selection_chains({first, second});

    EXPECT_TRUE(set.expand_selection_semantic());
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{4, 7}, {18, 25}})) << "the equal range is skipped";
    EXPECT_TRUE(set.expand_selection_semantic());
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{2, 9}, {18, 25}}));
    EXPECT_EQ(set.chains[0].step, 2);
    EXPECT_TRUE(set.expand_selection_semantic());
    EXPECT_FALSE(set.expand_selection_semantic()) << "both chains are at their outermost range";
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{0, 30}, {18, 25}}));

    EXPECT_TRUE(set.shrink_selection_semantic());
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{2, 9}, {20, 22}}));
    EXPECT_TRUE(set.shrink_selection_semantic());
    EXPECT_TRUE(set.shrink_selection_semantic());
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{4, 7}, {20, 22}}));
    EXPECT_TRUE(set.shrink_selection_semantic());
    EXPECT_EQ(pairs(set), (std::vector<Pair>{{5, 5}, {20, 22}}));
    EXPECT_FALSE(set.shrink_selection_semantic());

    set.items[1].head = 21;  // the caret moved on its own
    EXPECT_FALSE(set.expand_selection_semantic());
    EXPECT_TRUE(set.chains.empty());
}

}  // namespace
}  // namespace zun_app
