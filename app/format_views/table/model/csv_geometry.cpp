#include "app/format_views/table/model/csv_geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zun_app {

namespace {

int saturate(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::vector<int> csv_column_widths(const std::vector<int>& characters, int char_width, int inner_margin,
                                   int min_chars, int max_chars) {
    std::vector<int> widths;
    widths.reserve(characters.size());
    for (const int w : characters) {
        const int64_t chars = std::clamp(w, min_chars, std::max(min_chars, max_chars));
        widths.push_back(saturate(chars * char_width + int64_t{2} * inner_margin));
    }
    return widths;
}

std::vector<int> csv_column_x_offsets(const std::vector<int>& widths) {
    std::vector<int> offsets;
    offsets.reserve(widths.size() + 1);
    int64_t x = 0;
    offsets.push_back(0);
    for (const int width : widths) {
        x = std::min<int64_t>(x + width, std::numeric_limits<int>::max());
        offsets.push_back(static_cast<int>(x));
    }
    return offsets;
}

int csv_column_at_x(const std::vector<int>& x_offsets, int x) {
    if (x < 0 || x_offsets.size() < 2 || x >= x_offsets.back()) return -1;
    // The last offset not above x.
    const auto after = std::upper_bound(x_offsets.begin(), x_offsets.end(), x);
    const auto column = static_cast<int>(after - x_offsets.begin()) - 1;
    return column < 0 ? -1 : column;
}

int csv_row_at_y(int y, int top, int row_height, int first_row) {
    if (row_height < 1 || y < top) return -1;
    return saturate((int64_t{y} - top) / row_height + first_row);
}

}  // namespace zun_app
