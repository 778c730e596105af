// The letter-case folding of case-insensitive literal search: ASCII, Latin-1
// capitals, Cyrillic and Greek capitals fold to their small letters; every
// other character stays. Characters only ever match characters of the same
// UTF-8 length, so a case-insensitive match covers exactly the pattern's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace editor {

// One character read from UTF-8 bytes. A lead byte whose continuation bytes
// are not all present (or any other byte at or above 0x80 that does not start
// a sequence) is a "lone" character of length 1 whose value is the byte.
struct Utf8Char {
    uint32_t value = 0;
    uint32_t length = 1;
    bool lone = false;
};

// Reads the character at `bytes[0]`; `available` (at least 1) bounds how far
// its continuation bytes may lie. Overlong forms are decoded, not rejected.
Utf8Char decode_utf8_char(const unsigned char* bytes, size_t available);

// The folded (small-letter) form of a code point.
uint32_t fold_code_point(uint32_t cp);

inline unsigned char ascii_lower(unsigned char byte) {
    return static_cast<unsigned char>(byte - 'A') < 26 ? static_cast<unsigned char>(byte | 0x20) : byte;
}

// Whether `length` bytes of `text` match `pattern` case-insensitively: both
// are read character by character in step (characters read within those
// bytes only); lengths must agree, ASCII and multi-byte characters compare
// folded, lone bytes compare as bytes.
bool fold_equal(const unsigned char* pattern, const unsigned char* text, size_t length);

}  // namespace editor
