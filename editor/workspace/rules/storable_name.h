// Whether one path component can be kept in a file table and an index
// segment: well-formed UTF-8 with no NUL or "/", and not "", "." or "..".
#pragma once

#include <string_view>

namespace editor {

bool is_storable_name(std::string_view name);

}  // namespace editor
