// The visual row a caret stands on. A head at a soft-wrap boundary is both
// the end of the upper row and the start of the lower one: it is on the upper
// row when its end affinity is 1 (a visual End, or a click past the upper
// row's end put it there) and on the lower row otherwise.
#pragma once

#include <cmath>
#include <cstdint>

#include "editor/layout/layout_manager.h"

namespace zun_app {

// A layout x in whole pixels, saturated to what an int holds (x reaches
// beyond it on lines of hundreds of millions of characters).
inline int saturated_px(double x) {
    if (!(x > -2147483520.0)) return -2147483520;
    if (x > 2147483520.0) return 2147483520;
    return static_cast<int>(x);
}

// A layout x in 64-bit whole pixels (floored); on a line of gigabytes x
// reaches about 10^10.
inline int64_t px64(double x) {
    if (!(x > -9.0e15)) return int64_t{-9000000000000000};
    if (x > 9.0e15) return int64_t{9000000000000000};
    return static_cast<int64_t>(std::floor(x));
}

int caret_row(const editor::layout::LayoutManager& layout, uint32_t line, uint64_t column, uint32_t end_affinity);

}  // namespace zun_app
