#include "editor/document/document_limits.h"

namespace editor {

DocumentLimits limits_for_mode(DocumentMode mode) {
    switch (mode) {
        case DocumentMode::LargeText:
            return DocumentLimits{
                .multiline_regex = false,
                .symbol_index = false,
                .minimap = false,
                .soft_wrap = true,
                .spare = true,
                .folding = false,
                .breakpoints = false,
                .eol_conversion = false,
                .encoding_change = true,
                .highlight_window = 262144,
                .find_all_cap = 10000,
            };
        case DocumentMode::HugeSlice:
            return DocumentLimits{
                .multiline_regex = false,
                .symbol_index = false,
                .minimap = false,
                .soft_wrap = false,
                .spare = false,
                .folding = false,
                .breakpoints = false,
                .eol_conversion = false,
                .encoding_change = false,
                .highlight_window = 65536,
                .find_all_cap = 1000,
            };
        case DocumentMode::Normal:
        default:
            return DocumentLimits{};
    }
}

DocumentMode mode_for_text_size(uint64_t text_size) {
    if (text_size < kLargeTextThreshold) return DocumentMode::Normal;
    if (text_size < kHugeSliceThreshold) return DocumentMode::LargeText;
    return DocumentMode::HugeSlice;
}

namespace detail {

bool choose_large_path(uint64_t size, encoding::TextEncoding encoding) {
    return size < kHugeSliceThreshold && encoding != encoding::TextEncoding::Utf8;
}

}  // namespace detail
}  // namespace editor
