// Reading a small file of the index folder whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace editor::cidx {

// The whole file, or nothing when it cannot be opened (or is not a regular
// file), is larger than `cap`, or gives fewer bytes than its size.
std::optional<std::string> read_small_file(const std::filesystem::path& path, uint64_t cap);

// Writes `bytes` as the file `name` of `folder` through the atomic writer
// with the index's file options.
bool write_index_file(const std::filesystem::path& folder, std::string_view name, std::string_view bytes);

}  // namespace editor::cidx
