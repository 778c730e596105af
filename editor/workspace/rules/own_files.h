// The names of the workspace engine's own files inside a root (file tables,
// content indexes, index reports and their temporaries), which scans and the
// watcher pass over. Byte comparisons, case-sensitive.
#pragma once

#include <string_view>

namespace editor {

// A file table ("x.zunftab") or the atomic writer's temporary of one.
bool is_table_file_name(std::string_view name);

// A content index folder ("x.zuncidx"), or "index-report.txt" or its
// temporary inside a folder named ".zun". `dir_name` is the name of the
// folder holding the entry, empty at the root.
bool is_index_entry(std::string_view dir_name, std::string_view name);

}  // namespace editor
