// The plain arrays of a file table: folders as rows with a parent and a name,
// files as rows with a folder, a name, a size and a time, all names in one
// blob. Counts, offsets and folder indexes are 32-bit, name lengths 16-bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace editor {

struct FileTableData {
    std::vector<uint32_t> dir_parent;       // 0 for the root
    std::vector<uint32_t> dir_name_offset;  // into `names`
    std::vector<uint16_t> dir_name_length;  // 0 for the root
    std::vector<uint32_t> file_dir;
    std::vector<uint32_t> file_name_offset;
    std::vector<uint16_t> file_name_length;
    std::vector<uint64_t> file_size;
    std::vector<int64_t> file_mtime;  // nanoseconds since the Unix epoch
    std::vector<uint8_t> file_verdict;
    std::string names;
};

// At least one folder, folder 0 the root (parent 0, empty name), every
// parent before its child, folders in strictly ascending byte order of their
// paths, files grouped by non-decreasing folder and each folder's files in
// strictly ascending byte order of their names, every name inside the blob
// and storable, verdicts below 3, every count within 32 bits.
bool is_valid(const FileTableData& data);

}  // namespace editor
