#include "app/text_view/measure/text_hit_testing.h"

#include <algorithm>
#include <climits>

namespace zun_app {

namespace {

// The length of the code point at a lead byte, from the lead byte alone.
uint64_t code_point_length(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 1;
}

int64_t next_column(int64_t column, unsigned char lead, int tab) {
    return lead == '\t' ? column + tab - column % tab : column + 1;
}

int effective_tab(int tab_width) { return tab_width < 1 ? 4 : tab_width; }

int saturate(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

int TextHitTest::visual_col_of_position(std::string_view text, uint64_t position, int tab_width) {
    const int tab = effective_tab(tab_width);
    const uint64_t limit = std::min<uint64_t>(position, text.size());
    int64_t column = 0;
    for (uint64_t i = 0; i < limit;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const uint64_t length = code_point_length(lead);
        if (i + length > limit) break;
        column = next_column(column, lead, tab);
        i += length;
    }
    return saturate(column);
}

uint64_t TextHitTest::position_of_visual_col(std::string_view text, int column, int tab_width) {
    if (column < 1) return 0;
    const int tab = effective_tab(tab_width);
    int64_t at = 0;
    for (uint64_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int64_t next = next_column(at, lead, tab);
        if (next > column) return i;
        at = next;
        i += code_point_length(lead);
    }
    return text.size();
}

int TextHitTest::pixel_x_of_visual_col(int column, int cell_width) {
    return saturate(int64_t(column) * int64_t(cell_width));
}

int TextHitTest::visual_col_of_pixel_x(int x, int cell_width) {
    if (x <= 0 || cell_width <= 0) return 0;
    return saturate((int64_t(x) + cell_width / 2) / cell_width);
}

bool TextHitTest::is_word_char(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte >= 0x80;
}

uint64_t TextHitTest::word_start_before(std::string_view text, uint64_t position) {
    uint64_t i = std::min<uint64_t>(position, text.size());
    while (i > 0 && !is_word_char(static_cast<unsigned char>(text[i - 1]))) --i;
    while (i > 0 && is_word_char(static_cast<unsigned char>(text[i - 1]))) --i;
    return i;
}

uint64_t TextHitTest::word_end_after(std::string_view text, uint64_t position) {
    if (position >= text.size()) return text.size();
    uint64_t i = position;
    if (!is_word_char(static_cast<unsigned char>(text[i])))
        while (i < text.size() && !is_word_char(static_cast<unsigned char>(text[i]))) ++i;
    while (i < text.size() && is_word_char(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace zun_app
