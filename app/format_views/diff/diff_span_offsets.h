// Changed parts of a line given as UTF-8 byte pairs, turned into UTF-16
// spans of the line's decoded text. A pair (s, n) becomes (the UTF-16 length
// of the decoding of the first s bytes, the UTF-16 length of the decoding of
// the n bytes from s), with Qt's decoder: malformed sequences give one
// replacement character per bad sequence, and only a byte-order mark at the
// very start of the text is dropped, as the shown text drops it.
//
// Pairs are clamped to the text: a negative start puts the span at the end, a
// negative length reaches the end, nothing reaches past it. The work is one
// pass over the text and a sort of the pairs, whatever their number, so a
// line of megabytes with thousands of changed parts costs what decoding it
// once does.
#pragma once

#include <QList>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/format_views/diff/diff_model.h"

namespace zun_app {

// `pairs` holds `count` (start, length) pairs in bytes of `text`.
QList<DiffSpan> utf16_spans(std::string_view text, const int32_t* pairs, size_t count);

// The UTF-16 length of the decoding of bytes [begin, end) of `text`, by the
// rule above (a byte-order mark is dropped only when `begin` is 0). The
// definition the spans follow, without the shortcuts.
int64_t decoded_length(std::string_view text, size_t begin, size_t end);

}  // namespace zun_app
