// The size a picture is decoded at so that it keeps within a pixel budget.
#pragma once

#include <cstdint>

namespace image_codec {

struct Extent {
    int64_t width = 0;
    int64_t height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// `size` scaled by sqrt(max_pixels / (width x height)), each side truncated
// and at least 1, when the picture has more pixels than `max_pixels` (0: no
// budget). The result never has more pixels than the budget: when a side
// stops at 1, the other one shrinks to the budget.
Extent fit_to_budget(Extent size, uint64_t max_pixels);

}  // namespace image_codec
