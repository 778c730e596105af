// The one UTF-8 check of the workspace engine: the well-formed byte ranges of
// the Unicode Standard, so overlong forms, surrogates and values past
// U+10FFFF are all refused.
#pragma once

#include <string_view>

namespace editor {

bool is_well_formed_utf8(std::string_view bytes);

}  // namespace editor
