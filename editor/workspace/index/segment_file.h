// The records a segment file holds for its files, and its size figures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace editor::cidx {

// One file of a segment; its row in the writer's input is its file index.
struct SegmentFile {
    std::string path;  // relative to the index root, '/'-separated
    uint64_t size = 0;
    int64_t mtime_ns = 0;  // nanoseconds since 1970-01-01 UTC, as in file tables
    std::string text;  // extracted text of a rich document; empty for others

    bool operator==(const SegmentFile&) const = default;
};

// Byte counts of one segment, for the index statistics.
struct SegmentSizes {
    uint64_t dictionary_bytes = 0;  // bucket table, third bytes, frequencies, first blocks
    uint64_t lists_bytes = 0;       // block heads, block offsets, deltas
    uint64_t files_bytes = 0;       // sizes, times, paths, stored texts
    uint64_t disk_bytes = 0;        // the whole file

    bool operator==(const SegmentSizes&) const = default;
};

// Whether every '/'-separated component of `path` is a storable name (so no
// empty, "." or ".." component, no NUL, valid UTF-8).
bool is_storable_path(std::string_view path);

}  // namespace editor::cidx
