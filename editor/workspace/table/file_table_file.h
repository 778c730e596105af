// A scanned root's file table on disk ("ZUNFTAB", version 2), so that a large
// tree can be shown and searched at once on the next start. The file is bound
// to its root by a key and to the root's rules by a stamp (their fingerprint).
// It carries no checksum: the loader refuses every structural damage (sizes,
// counts, offsets, names, verdicts) but cannot see a flipped byte that leaves
// the structure intact.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "editor/workspace/table/file_table.h"

namespace editor {

// Writes through the atomic writer (not flushed to stable storage: the file
// is a cache); true when the new file replaced the target. A link at `path`
// is replaced, never written through.
bool save_file_table(const FileTable& table, std::string_view key, uint64_t stamp, const std::filesystem::path& path);

// The table saved under this key and stamp, with `root` as its root and a
// learned-verdicts count of 0; nothing for any other or damaged file.
std::optional<FileTable> load_file_table(const std::filesystem::path& path, std::string_view key, uint64_t stamp,
                                         std::filesystem::path root);

namespace detail {

inline constexpr char kFileTableMagic[8] = {'Z', 'U', 'N', 'F', 'T', 'A', 'B', '\0'};
inline constexpr uint32_t kFileTableVersion = 2;
inline constexpr uint64_t kFileTableHeaderSize = 48;

// 48 + K + 10 D + 27 F + N.
inline constexpr uint64_t file_table_file_size(uint64_t key, uint64_t dirs, uint64_t files, uint64_t names) {
    return kFileTableHeaderSize + key + 10 * dirs + 27 * files + names;
}

}  // namespace detail
}  // namespace editor
