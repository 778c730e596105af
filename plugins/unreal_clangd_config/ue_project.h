// Finding the Unreal game that holds a file: the nearest folder, from the
// file upwards, with a ".uproject" file in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ue {

struct ProjectInfo {
    std::filesystem::path uproject;  // the ".uproject" file
    std::string name;                // its stem, as the path's bytes
    std::string module;              // the game's first module; `name` when none is listed
};

// Starts in `start` when it is a folder (links followed), else in its parent,
// and walks up to the file system's root. The first entry the folder lists
// whose extension is exactly ".uproject" wins.
std::optional<ProjectInfo> find_uproject(const std::filesystem::path& start);

// The first module name of a ".uproject" text, read as raw text; empty when
// none is found.
std::string first_module_name(const std::string& uproject_text);

}  // namespace ue
