// Gives each character of `text` that the US keymap lacks (within 16 bits:
// the web engine takes a character beyond them only as one text, not from a
// key) a key of its own (both levels) on keycodes 208 and up, media keys no
// test presses, through the core protocol on `connection`. xdotool would
// otherwise bind and unbind one scratch key around each press, and a loaded
// client can read the keymap after the unbinding and see no character at
// all; a keymap that stays put reads the same whenever it is read.
#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace zun_test {

inline bool bind_typed_characters(xcb_connection_t* connection, const QString& text) {
    std::set<char32_t> characters;
    for (const char32_t u : text.toUcs4())
        if (u >= 0x80 && u < 0x10000) characters.insert(u);
    constexpr int kFirstKeycode = 208;
    if (characters.empty()) return true;
    if (characters.size() > 255 - kFirstKeycode + 1) return false;
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) return false;
    std::vector<xcb_keysym_t> keysyms;
    for (const char32_t u : characters) keysyms.insert(keysyms.end(), 2, xcb_keysym_t(0x01000000 | u));
    xcb_generic_error_t* error = xcb_request_check(
        connection,
        xcb_change_keyboard_mapping_checked(connection, uint8_t(characters.size()), kFirstKeycode, 2, keysyms.data()));
    std::free(error);
    return error == nullptr;
}

}  // namespace zun_test
