// Removing files from a content index folder, safely: only in a folder whose
// name ends with ".zuncidx", only entries named as the index names its own
// files ("manifest", "build-stats.txt", decimal "N.seg" and the atomic
// writer's temporaries of these), each with unlinkat (a link is removed, never
// followed; nothing recurses). A folder holding anything else is left
// untouched, so a wrong path can never wipe a user's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace editor::cidx {

inline constexpr std::string_view kIndexFolderSuffix = ".zuncidx";

// "manifest", "build-stats.txt", "N.seg" (N decimal, fitting 32 bits), or
// "." + one of these + "." + digits + ".tmp".
bool is_own_index_name(std::string_view name);

// The segment id of "N.seg"; false for any other name.
bool segment_id_of(std::string_view name, uint32_t& id);

// Removes every own entry of `folder` for which `remove(name)` is true.
// Fails, removing nothing, when an entry is not the index's own (a foreign
// name, or an own name on a folder, a link or anything but a regular file), when something is to be removed in a
// folder whose name does not end with ".zuncidx", or when the folder cannot
// be listed; the reason goes to `error`. A folder that does not exist has
// nothing to remove.
bool clean_index_folder(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& remove,
                        std::string& error);

}  // namespace editor::cidx
