// Caret questions answered from one row's stops: the x of a byte and the
// byte nearest an x. Shared by whole paragraph layouts and by the rows that
// long paragraphs materialise on demand.
#pragma once

#include <cstdint>

#include "editor/layout/paragraph_layout.h"

namespace editor::layout {

// The x of the first stop at or after `byte`; past the last stop, its x.
// 0 for a row without stops.
double row_x_at(const VisualLine& row, uint64_t byte);

// The byte of the stop whose x is nearest `x`, the earliest stop winning a
// tie; the row's start when it has fewer than two stops.
uint64_t row_byte_at_x(const VisualLine& row, double x);

}  // namespace editor::layout
