#include "editor/workspace/table/file_table_data.h"

#include <string>
#include <string_view>
#include <vector>

#include "editor/workspace/rules/storable_name.h"

namespace editor {
namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFull;

std::string_view name_of(const std::string& names, uint32_t offset, uint16_t length) {
    return std::string_view(names).substr(offset, length);
}

bool name_ok(const std::string& names, uint32_t offset, uint16_t length) {
    if (static_cast<uint64_t>(offset) + length > names.size()) return false;
    return is_storable_name(std::string_view(names).substr(offset, length));
}

}  // namespace

bool is_valid(const FileTableData& d) {
    const size_t dirs = d.dir_parent.size();
    const size_t files = d.file_dir.size();
    if (dirs < 1 || dirs > kMax32 || files > kMax32 || d.names.size() > kMax32) return false;
    if (d.dir_name_offset.size() != dirs || d.dir_name_length.size() != dirs) return false;
    if (d.file_name_offset.size() != files || d.file_name_length.size() != files || d.file_size.size() != files ||
        d.file_mtime.size() != files || d.file_verdict.size() != files) {
        return false;
    }
    if (d.dir_parent[0] != 0 || d.dir_name_length[0] != 0) return false;
    // Folder paths strictly ascending in byte order: the binary searches of
    // the overlay and the folder-by-folder merges rely on it.
    std::vector<std::string> paths(dirs);
    for (size_t i = 1; i < dirs; ++i) {
        const uint32_t parent = d.dir_parent[i];
        if (parent >= i) return false;
        if (!name_ok(d.names, d.dir_name_offset[i], d.dir_name_length[i])) return false;
        const std::string_view name = name_of(d.names, d.dir_name_offset[i], d.dir_name_length[i]);
        paths[i].reserve(paths[parent].size() + 1 + name.size());
        paths[i] = paths[parent];
        if (parent != 0) paths[i] += '/';
        paths[i] += name;
        if (!(paths[i - 1] < paths[i])) return false;
    }
    uint32_t previous_dir = 0;
    std::string_view previous_name;
    for (size_t j = 0; j < files; ++j) {
        const uint32_t dir = d.file_dir[j];
        if (dir < previous_dir || dir >= dirs) return false;
        if (!name_ok(d.names, d.file_name_offset[j], d.file_name_length[j])) return false;
        // A folder's file names strictly ascending in byte order.
        const std::string_view name = name_of(d.names, d.file_name_offset[j], d.file_name_length[j]);
        if (j > 0 && dir == previous_dir && !(previous_name < name)) return false;
        previous_dir = dir;
        previous_name = name;
        if (d.file_verdict[j] >= 3) return false;
    }
    return true;
}

}  // namespace editor
