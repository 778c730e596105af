#include "ue_project.h"

#include <dirent.h>

#include <string_view>

#include <system_error>

#include "ue_read.h"

namespace ue {

namespace fs = std::filesystem;

namespace {

// The first entry of `folder` with the extension ".uproject", in the order
// the file system lists them; an unlistable folder has none. Names are
// looked at as the folder lists them, without a path for each entry: the
// walk up from a deep file passes through wide folders.
std::optional<fs::path> uproject_in(const fs::path& folder) {
    static constexpr std::string_view kExtension = ".uproject";
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return std::nullopt;
    std::optional<fs::path> found;
    while (const struct ::dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        // "x.uproject" has the extension; ".uproject" alone is a hidden file without one.
        if (name.size() > kExtension.size() && name.substr(name.size() - kExtension.size()) == kExtension) {
            found = folder / std::string(name);
            break;
        }
    }
    ::closedir(listing);
    return found;
}

}  // namespace

std::string first_module_name(const std::string& text) {
    const size_t modules = text.find("\"Modules\"");
    if (modules == std::string::npos) return {};
    const size_t name_key = text.find("\"Name\"", modules + 9);
    if (name_key == std::string::npos) return {};
    const size_t colon = text.find(':', name_key + 6);
    if (colon == std::string::npos) return {};
    const size_t open = text.find('"', colon + 1);
    if (open == std::string::npos) return {};
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) return {};
    return text.substr(open + 1, close - open - 1);
}

std::optional<ProjectInfo> find_uproject(const fs::path& start) {
    std::error_code ec;
    fs::path folder = fs::is_directory(start, ec) ? start : start.parent_path();
    if (!folder.empty() && !folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
    while (!folder.empty()) {
        if (auto found = uproject_in(folder)) {
            ProjectInfo info;
            info.uproject = *found;
            info.name = found->stem().string();
            info.module = first_module_name(read_all(*found));
            if (info.module.empty()) info.module = info.name;
            return info;
        }
        const fs::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = parent;
    }
    return std::nullopt;
}

}  // namespace ue
