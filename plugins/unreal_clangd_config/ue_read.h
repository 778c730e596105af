// Whole-file reads for the Unreal project files: raw bytes, no conversion.
#pragma once

#include <filesystem>
#include <string>

namespace ue {

// The whole file, or the empty string when it cannot be opened or is not a
// regular file (a FIFO or a device is never waited on).
std::string read_all(const std::filesystem::path& path);

}  // namespace ue
