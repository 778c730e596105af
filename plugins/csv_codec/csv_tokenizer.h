// Highlighting of CSV and TSV text: the header row, every second column and
// the delimiters, as EditorTokenSpan records relative to the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor_plugin_api.h"

namespace csv_codec {

// Syntax classes of the spans.
inline constexpr uint32_t kHeaderClass = 15;     // a field of the first row
inline constexpr uint32_t kOddColumnClass = 4;   // a field of column 1, 3, ... of later rows
inline constexpr uint32_t kDelimiterClass = 9;   // a delimiter

// How far the delimiter guess reads, and after how many line feeds outside
// quotes it stops.
inline constexpr size_t kDelimiterProbeBytes = 4096;
inline constexpr int kDelimiterProbeLines = 5;
// How often, in bytes of text, the tokenizer asks whether to stop.
inline constexpr size_t kCancelPollBytes = size_t{64} << 10;

// Tab when the first kDelimiterProbeBytes (up to the kDelimiterProbeLines-th
// line feed outside quotes) hold more tabs than commas outside quotes, else
// comma.
char detect_delimiter(std::string_view text);

// The spans of `text`: fields end at the delimiter, at a line feed and at the
// end, none of them inside double quotes; a carriage return before a line
// feed stays in the field. The first row is the header only when `base` is 0
// (a later window starts with a data row). `cancelled` is asked every
// kCancelPollBytes; when it answers non-zero the call ends with
// EDITOR_ERR_FAILED and no spans. No spans at all gives a null array. The
// array comes from the C allocator (free_spans releases it).
int tokenize(const char* text, size_t len, size_t base, EditorCancelFn cancelled, void* user,
             EditorTokenSpan** out_spans, size_t* out_count);

}  // namespace csv_codec
