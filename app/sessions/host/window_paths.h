// Paths between Qt text and the file system, as the window compares them.
#pragma once

#include <QString>

#include <filesystem>

namespace zun_app {

// The bytes the file system uses for `path`, and back (no normalisation).
std::filesystem::path fs_path(const QString& path);
QString text_path(const std::filesystem::path& path);

// The file a path names, for comparing: symbolic links and dot parts
// resolved as far as the path exists, else its lexical normal form.
std::filesystem::path comparable_path(const std::filesystem::path& path);

}  // namespace zun_app
