// The changes reported since a file table was built, not yet merged into it:
// the table's folders that are out of date, and the current file lists of
// the folders that replace them or are new. Immutable once built except for
// its verdict bytes, which readers learn by atomic exchange as in a table.
//
// What a table with its overlay shows: the table's folders whose row is not
// in `hidden_dirs`, plus the overlay's `dirs`; a folder's files are its
// overlay files when it is in `dirs`, else its table files.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/workspace/table/file_verdict.h"

namespace editor {

struct OverlayFile {
    std::string name;  // within its folder
    uint64_t size = 0;
    int64_t mtime = 0;  // nanoseconds since the Unix epoch, as in tables
};

struct OverlayDir {
    std::string path;                // root-relative; "" for the root
    std::vector<OverlayFile> files;  // the complete current list, ascending by name (bytes)
};

struct FileTableOverlay {
    // Copies the first min(file count, verdicts.size()) verdict bytes; the
    // rest start as not judged.
    FileTableOverlay(std::vector<uint32_t> hidden_dirs, std::vector<OverlayDir> dirs,
                     const std::vector<uint8_t>& verdicts);
    FileTableOverlay(const FileTableOverlay&) = delete;
    FileTableOverlay& operator=(const FileTableOverlay&) = delete;

    // Overlay file index: file j of dirs[k] is file_start[k] + j.
    size_t file_count() const { return file_start.back(); }
    FileVerdict verdict(size_t i) const {
        return static_cast<FileVerdict>(verdicts[i].load(std::memory_order_relaxed));
    }
    // The path of overlay file `i` of dirs[dir] under `root`; empty when `i`
    // is not one of that folder's files.
    std::filesystem::path file_path(const std::filesystem::path& root, size_t dir, size_t i) const;
    // Counts a change from None to a verdict once, however many threads race.
    void set_verdict(size_t i, FileVerdict v) const;
    uint64_t verdicts_learned() const { return learned.load(std::memory_order_relaxed); }

    std::vector<uint32_t> hidden_dirs;  // table folder rows superseded or removed; ascending, unique
    std::vector<OverlayDir> dirs;       // changed and new folders; ascending by path, unique
    std::vector<uint64_t> file_start;   // dirs.size() + 1 prefix sums
    std::unique_ptr<std::atomic<uint8_t>[]> verdicts;
    mutable std::atomic<uint64_t> learned{0};
};

}  // namespace editor
