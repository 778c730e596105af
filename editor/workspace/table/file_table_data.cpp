#include "editor/workspace/table/file_table_data.h"

#include <string_view>

#include "editor/workspace/rules/storable_name.h"

namespace editor {
namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFull;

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
    for (size_t i = 1; i < dirs; ++i) {
        if (d.dir_parent[i] >= i) return false;
        if (!name_ok(d.names, d.dir_name_offset[i], d.dir_name_length[i])) return false;
    }
    uint32_t previous_dir = 0;
    for (size_t j = 0; j < files; ++j) {
        const uint32_t dir = d.file_dir[j];
        if (dir < previous_dir || dir >= dirs) return false;
        previous_dir = dir;
        if (!name_ok(d.names, d.file_name_offset[j], d.file_name_length[j])) return false;
        if (d.file_verdict[j] >= 3) return false;
    }
    return true;
}

}  // namespace editor
