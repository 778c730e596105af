// The three size modes of a document and what each mode switches off. The
// engine only records the mode and its limits; features consult them.
#pragma once

#include <cstdint>

#include "editor/encoding/text_encoding.h"

namespace editor {

enum class DocumentMode : uint32_t {
    Normal = 0,     // text below 4 MiB
    LargeText = 1,  // 4 MiB to below 1 GiB
    HugeSlice = 2,  // 1 GiB and more
};

// Fixed binary thresholds; no setting moves them.
inline constexpr uint64_t kLargeTextThreshold = uint64_t{4} << 20;  // 4,194,304
inline constexpr uint64_t kHugeSliceThreshold = uint64_t{1} << 30;  // 1,073,741,824

struct DocumentLimits {
    bool multiline_regex = true;   // regular expressions across lines
    bool symbol_index = true;      // symbol indexing
    bool minimap = true;
    bool soft_wrap = true;         // word wrap, when the setting is on too
    bool spare = true;             // read by nothing
    bool folding = true;           // fold markers, fold commands and fold views
    bool breakpoints = true;       // the breakpoint column
    bool eol_conversion = true;    // line-ending menu entries
    bool encoding_change = true;   // changing the save encoding
    uint64_t highlight_window = 1 << 20;  // bytes given to syntax highlighting around the view
    uint64_t find_all_cap = 100000;       // most matches a find-all collects

    bool operator==(const DocumentLimits&) const = default;
};

// The mode's limits; a value outside 0-2 gets the Normal limits.
DocumentLimits limits_for_mode(DocumentMode mode);

// The mode for a text of `text_size` bytes (as held in memory, after decoding).
DocumentMode mode_for_text_size(uint64_t text_size);

namespace detail {

// For a file of at least 4 MiB: true when it is decoded into memory rather
// than mapped, that is, when it is below 1 GiB and not plain UTF-8 (UTF-8
// with a byte-order mark counts as not UTF-8).
bool choose_large_path(uint64_t size, encoding::TextEncoding encoding);

}  // namespace detail
}  // namespace editor
