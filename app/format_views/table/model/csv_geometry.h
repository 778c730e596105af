// The table's column and row geometry, as pure functions of pixel sizes:
// column widths from character counts, the left edge of every column, and
// which column or row a point falls in.
#pragma once

#include <vector>

namespace zun_app {

// For each character count w: clamp(w, minimum, maximum) × character width
// + 2 × inner margin (saturating at the largest int).
std::vector<int> csv_column_widths(const std::vector<int>& characters, int char_width, int inner_margin,
                                   int min_chars, int max_chars);

// 0, then the running sums of `widths`: the left edge of every column and,
// last, the total width. Sums saturate at the largest int.
std::vector<int> csv_column_x_offsets(const std::vector<int>& widths);

// The column i with offsets[i] <= x < offsets[i + 1]; -1 left of the first,
// at or past the last offset, or with fewer than two offsets.
int csv_column_at_x(const std::vector<int>& x_offsets, int x);

// The model row at y: (y - top) / row_height + first_row; -1 above `top` or
// for a row height below 1.
int csv_row_at_y(int y, int top, int row_height, int first_row);

}  // namespace zun_app
