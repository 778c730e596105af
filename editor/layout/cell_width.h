// Terminal-style cell width of a code point and of a grapheme cluster: 0, 1
// or 2 cells, from constant Unicode range tables. The cell-grid layout mode
// uses it in place of measured glyph advances.
#pragma once

#include <cstdint>
#include <string_view>

namespace editor::layout {

// One inclusive run of code points.
struct CodePointRange {
    uint32_t first;
    uint32_t last;
};

// 0 for Mn, Me and Cf; 2 for regional indicators and East Asian Wide or
// Fullwidth code points; otherwise 1.
int cells_for(uint32_t code_point);

// The width of a cluster is decided by its first code point, except that a
// variation selector after an emoji picks text (1) or emoji (2) presentation.
// Invalid UTF-8 decodes byte by byte; an empty cluster is 1 cell.
int cells_for_cluster(std::string_view cluster);

// The cluster's first code point belongs to a right-to-left script (Hebrew,
// Arabic, Syriac, Thaana, N'Ko and their presentation forms, and the
// right-to-left blocks beyond the BMP). Such text keeps its shaped advances
// on the cell grid: joined and reordered glyphs cannot stand in cells.
bool is_right_to_left_cluster(std::string_view cluster);

}  // namespace editor::layout
