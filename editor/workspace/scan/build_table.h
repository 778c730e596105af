// Turns the listings of a walk (or of an overlay merge) into a file table's
// arrays in canonical order, carrying the verdicts of unchanged files over
// from a previous table of the same root.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/workspace/scan/listing.h"
#include "editor/workspace/table/file_table_data.h"

namespace editor {

class FileTable;

namespace detail {

struct Built {
    std::optional<FileTableData> data;  // present on success
    std::string error;
    bool changed = true;  // false only when every folder and file matches `previous`
};

// Folders in byte order of their paths, each folder's files in byte order of
// their names. `previous` may be null.
Built build_table(std::vector<Listing> listings, const FileTable* previous);

}  // namespace detail
}  // namespace editor
