// Finding the next byte of a text that a simple test picks, 32 bytes at a
// time: a block holding none is passed over with one branch, which the
// compiler turns into wide compares.
#pragma once

#include <cstddef>
#include <string_view>

namespace zun_app {

// The first byte at or after `from` for which `picks` holds, or the text's
// size. `picks` must be a plain test of one byte (it is also asked of bytes
// of a block only to learn whether the block holds one).
template <class Picks>
size_t next_byte_where(std::string_view text, size_t from, Picks&& picks) {
    constexpr size_t kBlock = 32;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (; from + kBlock <= n; from += kBlock) {
        unsigned char any = 0;
        for (size_t k = 0; k < kBlock; ++k) any |= picks(bytes[from + k]) ? 1 : 0;
        if (any != 0) break;
    }
    while (from < n && !picks(bytes[from])) ++from;
    return from;
}

}  // namespace zun_app
