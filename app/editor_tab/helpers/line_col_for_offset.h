// The one-based line and column the user sees for a byte offset of a
// document: the caret read-out of the status bar, reloads, go-to.
#pragma once

#include <climits>
#include <cstdint>
#include <utility>

#include "editor/document/document.h"

namespace zun_app {

// The offset is clamped to the document's size. The column counts code
// points from the line's start (a tab is one column, each invalid byte
// outside the continuation range one); both numbers saturate at the largest
// int. The line is never copied: its bytes are counted where they lie, and
// the count continues from the previous answer (on this thread) when that
// was on the same line of the same document and the text before it is
// unchanged, so a caret moving or typing on a very long line costs only the
// bytes it moved over. GUI thread, like the document.
std::pair<int, int> line_col_for_offset(const editor::Document& document, uint64_t offset);

// A zero-based 64-bit count as a one-based int, clamped at the largest int.
constexpr int one_based_saturated(uint64_t zero_based) {
    return zero_based >= uint64_t{INT_MAX} - 1 ? INT_MAX : static_cast<int>(zero_based) + 1;
}

}  // namespace zun_app
