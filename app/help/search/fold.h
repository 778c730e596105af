// The folding under which the help search matches: letter case, the Russian
// yo (ё matches е) and Latin diacritics (é matches e) do not count.
#pragma once

#include <QString>

namespace zun_app::help {

// `text` folded character by character, keeping its length in UTF-16 units
// so that a position found in the folded text is the same position in the
// text itself (snippets and result marks rely on it):
// 1. each character is lower-cased on its own by its one-to-one mapping; a
//    character without one (U+0130, whose full lower case is "i" and a
//    combining dot) stays for step 3;
// 2. ё becomes е;
// 3. each unit from U+00C0 to U+024F with a decomposition whose first unit
//    is a letter becomes that letter in lower case, one step only: é to e,
//    ǆ to d, ǖ to ü, İ to i; ß, ø, ł, æ, ð and þ have no decomposition and
//    stay.
QString fold(const QString& text);

}  // namespace zun_app::help
