// Unsigned LEB128: seven bits per byte, least significant group first, the
// high bit set on every byte but the last.
#pragma once

#include <cstdint>

namespace editor::cidx {

inline constexpr uint32_t leb128_length(uint32_t value) {
    return 1 + (value >= (1u << 7)) + (value >= (1u << 14)) + (value >= (1u << 21)) + (value >= (1u << 28));
}

// Writes `value` at `out` (room for 5 bytes); returns the bytes written.
inline uint32_t write_leb128(uint32_t value, unsigned char* out) {
    uint32_t n = 0;
    while (value >= 0x80) {
        out[n++] = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<unsigned char>(value);
    return n;
}

}  // namespace editor::cidx
