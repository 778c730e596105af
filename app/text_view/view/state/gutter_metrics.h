// The widths of the text view's gutter: a left margin, the breakpoint
// column, the fold-marker column, the line numbers and a right margin that
// carries the change markers. Plain arithmetic over the metrics in use.
#pragma once

#include <cstdint>

namespace zun_app {

// The fixed margins of the gutter, in pixels; change markers stand in the
// right one.
constexpr int kGutterLeftMargin = 8;
constexpr int kGutterRightMargin = 14;

struct GutterInputs {
    bool has_document = false;
    int row_height = 0;
    int char_width = 0;
    uint32_t line_count = 0;
    bool breakpoints_allowed = false;  // by the document's size mode
    bool folding_allowed = false;      // by the document's size mode
    bool fold_markers_on = false;      // the setting
    bool line_numbers_on = false;      // the setting
};

struct GutterMetrics {
    int number_digits = 0;
    int width = 0;

    friend bool operator==(const GutterMetrics&, const GutterMetrics&) = default;
};

// Decimal digits of `n`; a value below 10 has one.
int decimal_digits(uint64_t n);

// Nothing (0 and 0) without a document or while a metric is below 1;
// otherwise at least three digit columns, and the columns that are on.
GutterMetrics compute_gutter_metrics(const GutterInputs& in);

}  // namespace zun_app
