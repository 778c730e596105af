// UTF-8 text turned into UTF-16 for Qt's text classes without losing track of
// the bytes: every UTF-16 unit remembers the byte offset of the code point it
// came from, and bytes that are not valid UTF-8 become one unit each.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zun_app {

struct Utf16Text {
    QString text;
    // One entry per UTF-16 unit (both units of a surrogate pair share their
    // code point's offset), plus a final entry holding the byte length.
    std::vector<uint64_t> byte_of_unit;
};

// A well-formed 2-, 3- or 4-byte sequence gives its code point (a code point
// above U+FFFF a surrogate pair); a stray, truncated or otherwise unusable
// byte (a surrogate code point, one at or above 0x110000) gives one unit of
// the byte's value and consumes only that byte.
Utf16Text to_utf16_keeping_offsets(std::string_view utf8);

// The grapheme-cluster boundaries of `text` in UTF-16 units: 0 first, the
// length last (just {0} for an empty text).
std::vector<int> grapheme_boundaries(const QString& text);

}  // namespace zun_app
