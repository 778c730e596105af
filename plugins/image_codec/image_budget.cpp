#include "image_budget.h"

#include <algorithm>
#include <cmath>

namespace image_codec {

Extent fit_to_budget(Extent size, uint64_t max_pixels) {
    if (max_pixels == 0 || size.width <= 0 || size.height <= 0) return size;
    const uint64_t area = uint64_t(size.width) * uint64_t(size.height);
    if (area <= max_pixels) return size;
    const double factor = std::sqrt(double(max_pixels) / double(area));
    Extent scaled{std::max<int64_t>(1, int64_t(double(size.width) * factor)),
                  std::max<int64_t>(1, int64_t(double(size.height) * factor))};
    const auto budget = int64_t(std::min<uint64_t>(max_pixels, uint64_t(INT64_MAX)));
    // A side held at 1, or a rounding in the last place, can leave the
    // area above the budget; the longer side gives way.
    if (uint64_t(scaled.width) * uint64_t(scaled.height) > max_pixels) {
        if (scaled.width <= scaled.height)
            scaled.height = std::max<int64_t>(1, budget / scaled.width);
        else
            scaled.width = std::max<int64_t>(1, budget / scaled.height);
    }
    return scaled;
}

}  // namespace image_codec
