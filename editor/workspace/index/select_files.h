// Narrowing find in files with the content index: from a query literal, the
// table rows that may hold it (every trigram of the literal present in the
// row's segment entry), plus every row the index cannot vouch for. Whenever
// the index cannot help (a literal it cannot express, a damaged list, a
// changed file) the search reads more, never less. The files of a snapshot's
// overlay are not table rows: find in files reads every one of them.
#pragma once

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor {
class FileTable;
}

namespace editor::cidx {

class OpenIndex;
class TableMatch;

struct Selection {
    std::vector<bool> search;   // one bit per table row: read this row
    std::vector<bool> vouched;  // among them, rows whose index entry is current
};

// Nothing when the index cannot narrow this literal (under 3 bytes, a CR or
// LF, not well-formed UTF-8), when `match` was made for a table of another
// row count, or when `cancel` (may be null) was set. `changed` holds
// root-relative paths of files and folders changed since the table and the
// index were taken; "" stands for the whole root.
std::optional<Selection> select_files(const OpenIndex& index, const TableMatch& match, const FileTable& table,
                                      std::string_view literal, std::span<const std::string> changed,
                                      const std::atomic<bool>* cancel);

}  // namespace editor::cidx
