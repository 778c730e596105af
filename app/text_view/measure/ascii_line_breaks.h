// Line-break opportunities of ASCII text: the answers Qt's line-break finder
// gives for the whole text, found mostly by table. Between two printable
// characters with no digit or control character near them, the answer
// depends only on the last character that is not a space, whether spaces
// follow it and the next character; those answers are asked of Qt once, for
// every pair. Around digits (number sequences look further) and control
// characters the finder itself runs, from the last letter before them to
// the first letter after them, where its state starts afresh. Text that is
// not ASCII is answered the same way, its other characters by the finder.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zun_app {

// Sets breaks to text.size() entries: breaks[i] is 1 when a line may break
// between text[i] and text[i + 1]; the last entry is 0. Every byte of `text`
// is below 0x80.
void ascii_line_breaks(std::string_view text, std::vector<uint8_t>& breaks);

// The same for UTF-8 text (bad bytes one UTF-16 unit each): non-ASCII
// characters are answered by the finder as digits are, in windows from the
// last ASCII letter before them to the first after them. A break before a
// character is reported after the last byte of the one before it; bytes
// inside a character answer 0.
void line_breaks(std::string_view text, std::vector<uint8_t>& breaks);

}  // namespace zun_app
