// Permissive UTF-8 decoding for layout: a lead byte followed by enough
// continuation bytes forms a sequence (overlong forms and surrogates
// included); anything else is one byte taken as the code point of its value.
// So every byte string splits into code points and nothing fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace editor::layout {

struct PermissiveCodePoint {
    uint32_t code_point = 0;
    size_t length = 0;  // bytes, at least 1 inside the text
};

// The code point starting at `pos`, which lies inside `text`.
inline PermissiveCodePoint decode_permissive_at(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (lead >= 0xC0 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        extra = 3;
        cp = lead & 0x07u;
    } else {
        return {lead, 1};
    }
    if (text.size() - pos <= extra) return {lead, 1};
    for (size_t k = 1; k <= extra; ++k) {
        const auto byte = static_cast<unsigned char>(text[pos + k]);
        if ((byte & 0xC0u) != 0x80u) return {lead, 1};
        cp = (cp << 6) | (byte & 0x3Fu);
    }
    return {cp, extra + 1};
}

}  // namespace editor::layout
