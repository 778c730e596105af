#include "app/text_view/view/paint/caret_row.h"

namespace zun_app {

int caret_row(const editor::layout::LayoutManager& layout, uint32_t line, uint64_t column, uint32_t end_affinity) {
    const int row = layout.visual_row_of(line, column);
    const editor::layout::RowRef r = layout.row_at(row);
    if (r.line != line) return row;  // hidden by a fold: its header's row
    if (end_affinity == 1 && row > 0 && !r.first && r.start == column) return row - 1;
    if (end_affinity == 0 && r.end == column && uint64_t{static_cast<uint32_t>(row)} + 1 < layout.total_rows()) {
        const editor::layout::RowRef below = layout.row_at(row + 1);
        if (below.line == line && !below.first && below.start == column) return row + 1;
    }
    return row;
}

}  // namespace zun_app
