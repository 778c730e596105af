#include "editor/workspace/table/file_table.h"

#include <stdexcept>

namespace editor {
namespace {

std::string_view name_in(const std::string& names, uint32_t offset, uint16_t length) {
    if (offset > names.size()) throw std::out_of_range("file table name outside the names blob");
    return std::string_view(names).substr(offset, length);
}

}  // namespace

FileTable::FileTable(std::filesystem::path root_, FileTableData data_)
    : root(std::move(root_)), data(std::move(data_)), learned(std::make_unique<std::atomic<uint64_t>>(0)) {
    const size_t dirs = data.dir_parent.size();
    const size_t files = data.file_dir.size();
    dir_paths.resize(dirs);
    for (size_t i = 1; i < dirs; ++i) {
        const uint32_t offset = data.dir_name_offset[i];
        const std::string_view name =
            offset > data.names.size() ? std::string_view() : name_in(data.names, offset, data.dir_name_length[i]);
        const std::string& parent = dir_paths[data.dir_parent[i]];
        if (parent.empty()) {
            dir_paths[i] = std::string(name);
        } else {
            dir_paths[i].reserve(parent.size() + 1 + name.size());
            dir_paths[i] = parent;
            dir_paths[i] += '/';
            dir_paths[i] += name;
        }
    }
    dir_first_file.assign(dirs + 1, 0);
    for (const uint32_t dir : data.file_dir) ++dir_first_file[dir + 1];
    for (size_t d = 1; d <= dirs; ++d) dir_first_file[d] += dir_first_file[d - 1];

    verdict_bytes = std::make_unique<std::atomic<uint8_t>[]>(files);
    for (size_t j = 0; j < files; ++j) {
        verdict_bytes[j].store(j < data.file_verdict.size() ? data.file_verdict[j] : 0, std::memory_order_relaxed);
    }
    std::vector<uint8_t>().swap(data.file_verdict);
}

std::string_view FileTable::file_name(size_t i) const {
    return name_in(data.names, data.file_name_offset[i], data.file_name_length[i]);
}

std::filesystem::path FileTable::file_path(size_t i) const {
    const std::string& folder = dir_paths[data.file_dir[i]];
    std::filesystem::path p = root;
    if (!folder.empty()) p /= folder;
    p /= std::string(file_name(i));
    return p;
}

void FileTable::set_verdict(size_t i, FileVerdict v) const {
    const uint8_t before = verdict_bytes[i].exchange(static_cast<uint8_t>(v), std::memory_order_relaxed);
    if (v != FileVerdict::None && before == 0) learned->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace editor
