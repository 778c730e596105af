// The bounded piece of a long line that the result list and the preview
// show: lines of up to 4,096 bytes whole, longer ones as the engine's preview
// window around their first match. With it, the UTF-16 arithmetic that turns
// byte spans of a line into columns of its shown text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zun_app {

// UTF-16 units of UTF-8 bytes: one per sequence, two for four-byte ones.
int64_t utf16_units_of(std::string_view utf8);
// The LFs in the bytes.
uint64_t count_lf(std::string_view bytes);
// Appends one past the offset of every LF in the bytes.
void append_lf_ends(std::string_view bytes, std::vector<uint64_t>& out);

// The shown part [start, end) of a line, in bytes of the line.
struct LineWindow {
    uint64_t start = 0;
    uint64_t end = 0;
};

// The window of a line whose bytes from `base` on are `bytes` (all of it
// when base is 0 and bytes is the whole line), `full` bytes long, around the
// match at byte `column` of `length` bytes; without a match, the line's
// first 4,096 bytes cut back to a character start.
LineWindow line_window(std::string_view bytes, uint64_t base, uint64_t full, const uint64_t* column,
                       uint64_t length);

// A line's shown text: its window's bytes, where they start in the line and
// how many UTF-16 units of the line come before them.
struct WindowedText {
    std::string text;
    uint64_t start = 0;
    int64_t units_before = 0;
};

// Cuts a line held whole around its match.
WindowedText window_of_line(std::string_view line, const uint64_t* column, uint64_t length);

}  // namespace zun_app
