// The state of a file on disk that unsaved changes apply to: its size, its
// modification time and a checksum of its content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace editor::recovery {

struct Fingerprint {
    uint64_t size = 0;
    int64_t mtime_ms = 0;  // milliseconds since the Unix epoch
    uint64_t hash = 0;     // editor::fnv1a64 of the whole content

    bool operator==(const Fingerprint&) const = default;
};

// The size and modification time of a file as the file system reports them
// now, the time in milliseconds since the Unix epoch. Fingerprints and the
// stamps they are checked against both come from here.
struct FileStamp {
    uint64_t size = 0;
    int64_t mtime_ms = 0;

    bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be examined.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);

// Hashes the whole file through a mapping, so large files belong on a pool
// thread. Nothing for a missing, unreadable or non-regular file, or when the
// file shrank while it was read. An empty file has a fingerprint: size 0 and
// the hash of no bytes.
std::optional<Fingerprint> fingerprint_of(const std::filesystem::path& path);

// Modification time of a stat record in milliseconds since the Unix epoch,
// truncated toward zero.
int64_t mtime_ms_of(int64_t seconds, int64_t nanoseconds);

}  // namespace editor::recovery
