// The whole-word rule of literal search: a match is a whole word when the
// bytes just outside it are not word bytes (or it touches the text's ends).
#pragma once

namespace editor {

// ASCII letters and digits (whatever the locale), '_', and every byte of a
// multi-byte UTF-8 character (at or above 0x80).
inline bool is_word_byte(unsigned char byte) {
    return byte >= 0x80 || byte == '_' || static_cast<unsigned char>(byte - '0') < 10 ||
           static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
}

// `before` / `after` are the bytes around the match, or negative when the
// match touches the start / end of the text.
inline bool passes_word_rule(int before, int after) {
    return (before < 0 || !is_word_byte(static_cast<unsigned char>(before))) &&
           (after < 0 || !is_word_byte(static_cast<unsigned char>(after)));
}

}  // namespace editor
