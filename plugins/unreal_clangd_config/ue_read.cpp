#include "ue_read.h"

#include "editor/io/regular_file.h"

namespace ue {

std::string read_all(const std::filesystem::path& path) {
    editor::RegularFile file;
    std::string bytes;
    if (!file.open(path, nullptr) || !file.read_all(bytes, nullptr)) return {};
    return bytes;
}

}  // namespace ue
