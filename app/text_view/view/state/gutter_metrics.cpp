#include "app/text_view/view/state/gutter_metrics.h"

#include <algorithm>
#include <limits>

namespace zun_app {

namespace {

constexpr int kMinDigits = 3;

}  // namespace

int decimal_digits(uint64_t n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

GutterMetrics compute_gutter_metrics(const GutterInputs& in) {
    if (!in.has_document || in.row_height < 1 || in.char_width < 1) return {};
    GutterMetrics out;
    out.number_digits = std::max(kMinDigits, decimal_digits(in.line_count));
    // 64-bit sums saturated to int: a huge character width cannot wrap.
    const int64_t cw = in.char_width;
    int64_t width = kGutterLeftMargin + kGutterRightMargin;
    if (in.breakpoints_allowed) width += cw;
    if (in.folding_allowed && in.fold_markers_on) width += cw;
    if (in.line_numbers_on) width += int64_t{out.number_digits} * cw;
    out.width = static_cast<int>(std::min<int64_t>(width, std::numeric_limits<int>::max()));
    return out;
}

}  // namespace zun_app
