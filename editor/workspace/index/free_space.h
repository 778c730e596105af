// How much room the volume of an index folder has left.
#pragma once

#include <cstdint>
#include <filesystem>

namespace editor::cidx {

// Free bytes for an unprivileged writer on the volume holding `dir` (or its
// nearest existing parent); the largest value when the file system cannot tell.
uint64_t available_bytes(const std::filesystem::path& dir);

}  // namespace editor::cidx
