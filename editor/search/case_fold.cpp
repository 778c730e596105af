#include "editor/search/case_fold.h"

namespace editor {

Utf8Char decode_utf8_char(const unsigned char* bytes, size_t available) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) return {lead, 1, false};
    uint32_t length = 0;
    uint32_t value = 0;
    if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {lead, 1, true};
    }
    if (available < length) return {lead, 1, true};
    for (uint32_t i = 1; i < length; ++i) {
        const unsigned char next = bytes[i];
        if ((next & 0xC0) != 0x80) return {lead, 1, true};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length, false};
}

uint32_t fold_code_point(uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp | 0x20;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp | 0x20;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
    if (cp >= 0x400 && cp <= 0x40F) return cp | 0x50;
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 32;
    return cp;
}

bool fold_equal(const unsigned char* pattern, const unsigned char* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        const unsigned char p = pattern[i];
        const unsigned char t = text[i];
        if (p < 0x80 && t < 0x80) {
            if (ascii_lower(p) != ascii_lower(t)) return false;
            ++i;
            continue;
        }
        const Utf8Char pc = decode_utf8_char(pattern + i, length - i);
        const Utf8Char tc = decode_utf8_char(text + i, length - i);
        if (pc.length != tc.length) return false;
        if (pc.length == 1) {
            // At least one side is a lone byte at or above 0x80: no folding.
            if (p != t) return false;
        } else if (fold_code_point(pc.value) != fold_code_point(tc.value)) {
            return false;
        }
        i += pc.length;
    }
    return true;
}

}  // namespace editor
