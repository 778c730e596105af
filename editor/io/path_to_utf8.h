// Paths as text for messages and records.
#pragma once

#include <filesystem>
#include <string>

namespace editor {

// The path in its native form, which is a byte string on Linux: usually UTF-8,
// but not checked, so that paths survive byte for byte.
std::string path_to_utf8(const std::filesystem::path& path);

// The same in generic form, with "/" as the only separator.
std::string path_to_utf8_generic(const std::filesystem::path& path);

}  // namespace editor
