// The names of the files inside a root that the program keeps for itself
// (file tables, content indexes, index reports, a project's session and its
// recovery records, and the atomic writer's temporaries of these), which
// scans and the watcher pass over, so that writing them never makes a table
// out of date. Byte comparisons, case-sensitive.
#pragma once

#include <string_view>

namespace editor {

// A file table ("x.zunftab") or the atomic writer's temporary of one.
bool is_table_file_name(std::string_view name);

// A content index folder ("x.zuncidx"), or "index-report.txt" or its
// temporary inside a folder named ".zun". `dir_name` is the name of the
// folder holding the entry, empty at the root.
bool is_index_entry(std::string_view dir_name, std::string_view name);

// A folder whose whole subtree is the program's own: a content index folder
// anywhere, and "recovery" inside a folder named ".zun".
bool is_own_folder(std::string_view dir_name, std::string_view name);

// Any entry a scan passes over whatever its kind: an own folder, an index
// entry, and ".zunsession" or its temporary inside a folder named ".zun".
// Table files are told by is_table_file_name, for files only.
bool is_own_entry(std::string_view dir_name, std::string_view name);

}  // namespace editor
