// The immutable list of what a scan found below one root, shared read-only
// between the file-table service, find in files and the index builder. Only
// the per-file verdict bytes change, by atomic exchange, so readers can learn
// which files are binary straight into a shared constant table.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/workspace/table/file_table_data.h"
#include "editor/workspace/table/file_verdict.h"

namespace editor {

class FileTable {
public:
    // `data` must be valid (see is_valid); it is not checked here.
    FileTable(std::filesystem::path root, FileTableData data);
    FileTable(FileTable&& other) noexcept = default;
    FileTable& operator=(FileTable&& other) noexcept = default;
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    size_t dir_count() const { return data.dir_parent.size(); }
    size_t file_count() const { return data.file_dir.size(); }

    std::string_view file_name(size_t i) const;
    std::filesystem::path file_path(size_t i) const;

    FileVerdict verdict(size_t i) const {
        return static_cast<FileVerdict>(verdict_bytes[i].load(std::memory_order_relaxed));
    }
    // Counts a change from None to a verdict once, however many threads race.
    void set_verdict(size_t i, FileVerdict v) const;
    uint64_t verdicts_learned() const { return learned->load(std::memory_order_relaxed); }

    std::filesystem::path root;
    FileTableData data;  // its file_verdict is empty: the bytes live in verdict_bytes
    std::vector<std::string> dir_paths;    // per folder, root-relative; "" for the root
    std::vector<uint64_t> dir_first_file;  // folder count + 1 entries: folder d's files are [d], [d + 1])
    std::unique_ptr<std::atomic<uint8_t>[]> verdict_bytes;
    std::unique_ptr<std::atomic<uint64_t>> learned;
};

struct FileTableOverlay;  // the watched changes not yet merged into a table

// A table with the overlay of changes reported since it was built. Members
// go in reverse order: the overlay is released before the table it refers to.
struct FileTableSnapshot {
    std::shared_ptr<const FileTable> table;
    std::shared_ptr<const FileTableOverlay> overlay;
};

}  // namespace editor
