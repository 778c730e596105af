// Whether one path component can be kept in the engine's own files (file
// tables, content index segments): not empty, not "." or "..", no NUL or '/',
// and well-formed UTF-8.
//
// Stand-in: the workspace rules area owns this test; this copy holds only the
// one function so that the index can check the paths it writes and reads.
#pragma once

#include <string_view>

namespace editor {

bool is_storable_name(std::string_view name);

}  // namespace editor
