// The size and times by which the workspace engine tells whether a file
// changed: what a table records, what a search result carries, what an index
// compares before and after reading a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace editor {

struct FileStamp {
    uint64_t size = 0;
    int64_t mtime_ns = 0;  // nanoseconds since 1970
    int64_t ctime_ns = 0;  // the inode's change time, nanoseconds since 1970
};

FileStamp stamp_from(const struct ::stat& st);
// The stamp of the file at `path` now, links followed; nothing when it
// cannot be read.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

}  // namespace editor
