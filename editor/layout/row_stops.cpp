#include "editor/layout/row_stops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace editor::layout {

double row_x_at(const VisualLine& row, uint64_t byte) {
    const size_t n = std::min(row.stop_x.size(), row.stop_byte.size());
    if (n == 0) return 0;
    const auto first = row.stop_byte.begin();
    const auto it = std::lower_bound(first, first + static_cast<ptrdiff_t>(n), byte);
    const size_t k = it == first + static_cast<ptrdiff_t>(n) ? n - 1 : static_cast<size_t>(it - first);
    return row.stop_x[k];
}

uint64_t row_byte_at_x(const VisualLine& row, double x) {
    const size_t n = std::min(row.stop_x.size(), row.stop_byte.size());
    if (n < 2) return row.start;
    // Every stop is looked at, so the answer holds whatever order the
    // measurer's advances put the stops in.
    size_t best = 0;
    double best_distance = std::fabs(row.stop_x[0] - x);
    for (size_t k = 1; k < n; ++k) {
        const double distance = std::fabs(row.stop_x[k] - x);
        if (distance < best_distance) {
            best = k;
            best_distance = distance;
        }
    }
    return row.stop_byte[best];
}

}  // namespace editor::layout
