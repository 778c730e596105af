#include "app/text_view/editing/bracket_pairs.h"

#include <gtest/gtest.h>

namespace zun_app {
namespace {

TEST(Brackets, OpenersPairQuotesOnlyAfterNonWordBytes) {
    struct Case {
        char typed;
        unsigned char before;
        bool pair;
        char closer;
    };
    for (const Case& c : {
             Case{'(', 'a', true, ')'},
             Case{'[', 0, true, ']'},
             Case{'{', ' ', true, '}'},
             Case{'"', 'a', false, 0},
             Case{'"', '7', false, 0},
             Case{'"', 0xA9, false, 0},  // the last byte of a multi-byte character
             Case{'"', '_', false, 0},
             Case{'"', ' ', true, '"'},
             Case{'"', '(', true, '"'},
             Case{'"', 0, true, '"'},
             Case{'\'', 'x', false, 0},
             Case{'\'', '=', true, '\''},
             Case{')', ' ', false, 0},
             Case{'a', ' ', false, 0},
         }) {
        const Brackets::OpenerAction action = Brackets::opener_action(c.typed, c.before);
        EXPECT_EQ(action.pair, c.pair) << c.typed << " after " << int(c.before);
        EXPECT_EQ(action.closer, c.closer) << c.typed;
        EXPECT_EQ(action.opener, c.pair ? c.typed : 0) << c.typed;
    }
}

TEST(Brackets, ClosersSkippingAndEmptyPairs) {
    for (char c : {'"', '\'', ')', ']', '}'}) EXPECT_TRUE(Brackets::is_closer(c)) << c;
    for (char c : {'(', '[', '{', 'a', '>', '\0'}) EXPECT_FALSE(Brackets::is_closer(c)) << int(c);
    EXPECT_TRUE(Brackets::should_skip_over(']', ']'));
    EXPECT_FALSE(Brackets::should_skip_over(']', ')'));
    EXPECT_FALSE(Brackets::should_skip_over('a', 'a'));
    EXPECT_FALSE(Brackets::should_skip_over(')', 0));
    EXPECT_TRUE(Brackets::is_empty_pair('(', ')'));
    EXPECT_TRUE(Brackets::is_empty_pair('[', ']'));
    EXPECT_TRUE(Brackets::is_empty_pair('{', '}'));
    EXPECT_TRUE(Brackets::is_empty_pair('"', '"'));
    EXPECT_TRUE(Brackets::is_empty_pair('\'', '\''));
    EXPECT_FALSE(Brackets::is_empty_pair('(', ']'));
    EXPECT_FALSE(Brackets::is_empty_pair('\'', '"'));
    EXPECT_FALSE(Brackets::is_empty_pair(')', '('));
    EXPECT_FALSE(Brackets::is_empty_pair(0, 0));
}

}  // namespace
}  // namespace zun_app
