#include "editor/io/path_to_utf8.h"

namespace editor {

std::string path_to_utf8(const std::filesystem::path& path) { return path.native(); }

std::string path_to_utf8_generic(const std::filesystem::path& path) { return path.generic_string(); }

}  // namespace editor
