// The visual row a caret stands on. A head at a soft-wrap boundary is both
// the end of the upper row and the start of the lower one: it is on the upper
// row when its end affinity is 1 (a visual End, or a click past the upper
// row's end put it there) and on the lower row otherwise.
#pragma once

#include <cstdint>

#include "editor/layout/layout_manager.h"

namespace zun_app {

int caret_row(const editor::layout::LayoutManager& layout, uint32_t line, uint64_t column, uint32_t end_affinity);

}  // namespace zun_app
