#include "editor/folding/fold_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/folding/indent_folds.h"
#include "editor/buffer/piece_table.h"
#include "fragmented_piece_table.h"

namespace editor {
namespace {

using test_support::fragmented_piece_table;

std::string lines_text(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += k % 3 == 0 ? "a\n" : "  b\n";
    return text;
}

TEST(FoldSourceTest, SuppliedRangesAreCleanedAndSorted) {
    const FoldSource source({{7, 7}, {5, 12}, {20, 3}, {1, 2}, {5, 9}});
    EXPECT_TRUE(source.supplied());
    EXPECT_EQ(source.ranges(), (std::vector<FoldRange>{{1, 2}, {5, 12}}));
    ASSERT_NE(source.find_header(5), nullptr);
    EXPECT_EQ(*source.find_header(5), (FoldRange{5, 12}));
    EXPECT_EQ(source.find_header(7), nullptr);
    EXPECT_EQ(source.find_header(0), nullptr);
}

TEST(FoldSourceTest, SuppliedSourceAnswersOnlyFromItsRanges) {
    const PieceTable table = fragmented_piece_table(lines_text(20));  // 21 lines, indentation folds at 0, 3, ...
    const FoldSource source({{2, 10}, {4, 6}, {15, 40}});
    EXPECT_TRUE(source.is_header(table, 2, 4));
    EXPECT_FALSE(source.is_header(table, 0, 4));  // an indentation header, but not supplied
    EXPECT_EQ(source.range_at(table, 15, 4), (FoldRange{15, 40}));
    EXPECT_EQ(source.range_at(table, 3, 4), std::nullopt);
    EXPECT_EQ(source.enclosing(table, 5, 4), (FoldRange{4, 6}));   // the innermost
    EXPECT_EQ(source.enclosing(table, 7, 4), (FoldRange{2, 10}));
    EXPECT_EQ(source.enclosing(table, 4, 4), (FoldRange{2, 10}));  // a header is not in its own body
    EXPECT_EQ(source.enclosing(table, 2, 4), std::nullopt);
    EXPECT_EQ(source.enclosing(table, 20, 4), (FoldRange{15, 40}));
    // Lines at or beyond the line count are never answered.
    EXPECT_EQ(source.enclosing(table, 21, 4), std::nullopt);
    const FoldSource past({{25, 30}});
    EXPECT_FALSE(past.is_header(table, 25, 4));
    EXPECT_EQ(past.range_at(table, 25, 4), std::nullopt);

    const FoldSource empty(std::vector<FoldRange>{});
    EXPECT_TRUE(empty.supplied());
    EXPECT_FALSE(empty.is_header(table, 0, 4));
    EXPECT_EQ(empty.range_at(table, 0, 4), std::nullopt);
    EXPECT_EQ(empty.enclosing(table, 1, 4), std::nullopt);
}

TEST(FoldSourceTest, DefaultSourceAnswersFromIndentation) {
    const PieceTable table = fragmented_piece_table(lines_text(20));
    const FoldSource source;
    EXPECT_FALSE(source.supplied());
    for (uint32_t line = 0; line < 23; ++line) {
        EXPECT_EQ(source.is_header(table, line, 4), is_fold_header(table, line, 4));
        EXPECT_EQ(source.range_at(table, line, 4), fold_range_at(table, line, 4));
        EXPECT_EQ(source.enclosing(table, line, 4), enclosing_fold_range(table, line, 4));
    }
    EXPECT_EQ(source.range_at(table, 3, 4), (FoldRange{3, 5}));
}

}  // namespace
}  // namespace editor
