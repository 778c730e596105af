// A position in a document as a line and a byte column, both 0-based.
#pragma once

#include <cstdint>
#include <limits>

namespace editor {

struct Location {
    uint32_t line = 0;
    uint32_t column = 0;  // bytes from the start of the line

    friend bool operator==(const Location&, const Location&) = default;
};

// 64-bit counts meet 32-bit lines and columns here: they clamp at the
// largest value instead of wrapping.
constexpr uint32_t saturate_u32(uint64_t value) {
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

}  // namespace editor
