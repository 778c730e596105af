// The case-preserving replacement of find and replace: a replacement takes
// the letter case of the text it replaces (Cat -> Dog, CAT -> DOG), judged
// by the ASCII letters of that text alone. Used by the rich-document tab and
// the text editor tab.
#pragma once

#include <string>
#include <string_view>

namespace zun_app {

// `replacement` in the case pattern of `matched` (both UTF-8):
// - no ASCII letter in `matched`, or a mix other than the ones below: as it is;
// - every letter upper case: its ASCII letters upper case;
// - every letter lower case: its ASCII letters lower case;
// - the first letter upper case and every later one lower case: its first
//   ASCII letter upper case and every later one lower case (bytes before the
//   first letter stay).
// Bytes outside ASCII are never changed.
std::string apply_case_pattern(std::string_view matched, std::string_view replacement);

}  // namespace zun_app
