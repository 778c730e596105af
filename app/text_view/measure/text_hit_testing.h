// Column and word arithmetic on one line of UTF-8 text for caret, selection
// and mouse code. Columns count code points (each one column whatever its
// width) with TABs advancing to the next multiple of the tab width; a tab
// width below 1 counts as 4. Positions are byte offsets into the text.
#pragma once

#include <cstdint>
#include <string_view>

namespace zun_app {

struct TextHitTest {
    // The display column before `position` (clamped to the text); a code
    // point whose bytes would reach past it is not counted.
    static int visual_col_of_position(std::string_view text, uint64_t position, int tab_width);
    // The byte position where `column` starts; a column inside a TAB's span
    // gives the TAB's position, one past the end gives the text length.
    static uint64_t position_of_visual_col(std::string_view text, int column, int tab_width);
    static int pixel_x_of_visual_col(int column, int cell_width);
    // The nearest column boundary to `x`; 0 when x or the cell width is 0 or less.
    static int visual_col_of_pixel_x(int x, int cell_width);

    // ASCII letters, digits, "_" and every byte of 0x80 or more.
    static bool is_word_char(unsigned char byte);
    static uint64_t word_start_before(std::string_view text, uint64_t position);
    static uint64_t word_end_after(std::string_view text, uint64_t position);
};

}  // namespace zun_app
