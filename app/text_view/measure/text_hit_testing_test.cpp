#include "app/text_view/measure/text_hit_testing.h"

#include <climits>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

TEST(TextHitTest, Columns) {
    EXPECT_EQ(TextHitTest::visual_col_of_position("\ta\t", 3, 4), 8);
    EXPECT_EQ(TextHitTest::visual_col_of_position("\ta\t", 2, 4), 5);
    EXPECT_EQ(TextHitTest::visual_col_of_position("\ta\t", 99, 4), 8);
    EXPECT_EQ(TextHitTest::position_of_visual_col("\ta", 2, 4), 0u);
    EXPECT_EQ(TextHitTest::position_of_visual_col("\ta", 4, 4), 1u);
    EXPECT_EQ(TextHitTest::position_of_visual_col("\ta", 5, 4), 2u);
    EXPECT_EQ(TextHitTest::position_of_visual_col("\ta", 50, 4), 2u);
    EXPECT_EQ(TextHitTest::position_of_visual_col("\ta", 0, 4), 0u);
    EXPECT_EQ(TextHitTest::position_of_visual_col("\ta", -3, 4), 0u);

    // Code points are one column whatever their width; their length comes
    // from the lead byte.
    const std::string wide = "\xE4\xB8\xAD" "b";  // U+4E2D, b
    EXPECT_EQ(TextHitTest::visual_col_of_position(wide, 3, 4), 1);
    EXPECT_EQ(TextHitTest::visual_col_of_position(wide, 2, 4), 0);  // inside the ideograph
    EXPECT_EQ(TextHitTest::position_of_visual_col(wide, 1, 4), 3u);
    EXPECT_EQ(TextHitTest::visual_col_of_position("\xE4", 1, 4), 0);  // truncated at the end
    EXPECT_EQ(TextHitTest::visual_col_of_position("\xFF\x80", 2, 4), 2);
    // A tab width below 1 counts as 4 rather than dividing by zero.
    EXPECT_EQ(TextHitTest::visual_col_of_position("\t", 1, 0), 4);
}

TEST(TextHitTest, Pixels) {
    EXPECT_EQ(TextHitTest::visual_col_of_pixel_x(11, 8), 1);
    EXPECT_EQ(TextHitTest::visual_col_of_pixel_x(12, 8), 2);
    EXPECT_EQ(TextHitTest::visual_col_of_pixel_x(0, 8), 0);
    EXPECT_EQ(TextHitTest::visual_col_of_pixel_x(-5, 8), 0);
    EXPECT_EQ(TextHitTest::visual_col_of_pixel_x(40, 0), 0);
    EXPECT_EQ(TextHitTest::visual_col_of_pixel_x(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(TextHitTest::pixel_x_of_visual_col(3, 8), 24);
    EXPECT_EQ(TextHitTest::pixel_x_of_visual_col(INT_MAX, 8), INT_MAX);
}

TEST(TextHitTest, Words) {
    const std::string_view text = "foo bar";
    EXPECT_EQ(TextHitTest::word_start_before(text, 7), 4u);
    EXPECT_EQ(TextHitTest::word_start_before(text, 4), 0u);
    EXPECT_EQ(TextHitTest::word_start_before(text, 2), 0u);
    EXPECT_EQ(TextHitTest::word_start_before(text, 100), 4u);
    EXPECT_EQ(TextHitTest::word_end_after(text, 3), 7u);
    EXPECT_EQ(TextHitTest::word_end_after(text, 0), 3u);
    EXPECT_EQ(TextHitTest::word_end_after(text, 7), 7u);
    EXPECT_EQ(TextHitTest::word_end_after("a  ", 1), 3u);
    EXPECT_EQ(TextHitTest::word_start_before("  ", 2), 0u);
    // Bytes of 0x80 and above are word bytes, so UTF-8 letters join words.
    EXPECT_EQ(TextHitTest::word_end_after("x\xC3\xA9y z", 0), 4u);
    EXPECT_TRUE(TextHitTest::is_word_char('_'));
    EXPECT_TRUE(TextHitTest::is_word_char(0x80));
    EXPECT_FALSE(TextHitTest::is_word_char('-'));
    EXPECT_FALSE(TextHitTest::is_word_char(0x7F));
}

}  // namespace
}  // namespace zun_app
