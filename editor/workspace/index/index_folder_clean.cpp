#include "editor/workspace/index/index_folder_clean.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "editor/workspace/index/index_manifest.h"
#include "editor/workspace/index/root_stats.h"

namespace editor::cidx {

namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_plain_own_name(std::string_view name) {
    uint32_t id = 0;
    return name == kManifestName || name == kStatsName || segment_id_of(name, id);
}

constexpr std::string_view kForeign = "the index folder holds files that are not the index's";

}  // namespace

bool segment_id_of(std::string_view name, uint32_t& id) {
    if (!name.ends_with(".seg")) return false;
    const std::string_view digits = name.substr(0, name.size() - 4);
    if (!all_digits(digits) || digits.size() > 10) return false;
    uint64_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > 0xFFFFFFFFu) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

bool is_own_index_name(std::string_view name) {
    if (is_plain_own_name(name)) return true;
    // The atomic writer's temporary: "." + name + "." + digits + ".tmp".
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(".tmp")) return false;
    const std::string_view inner = name.substr(1, name.size() - 5);
    const size_t dot = inner.rfind('.');
    if (dot == std::string_view::npos) return false;
    return all_digits(inner.substr(dot + 1)) && is_plain_own_name(inner.substr(0, dot));
}

bool clean_index_folder(const std::filesystem::path& folder, const std::function<bool(std::string_view)>& remove,
                        std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        error = std::string("cannot open the index folder: ") + std::strerror(errno);
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        error = std::string("cannot list the index folder: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    std::vector<std::string> doomed;
    bool foreign = false;
    bool listed = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            listed = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // An own name on anything but a regular file (a folder, or a link
        // that could lead a write elsewhere) was not made by the index.
        struct stat st;
        if (!is_own_index_name(name) || ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode)) {
            foreign = true;
            continue;
        }
        if (remove(name)) doomed.emplace_back(name);
    }
    bool ok = true;
    if (!listed) {
        error = std::string("cannot list the index folder: ") + std::strerror(errno);
        ok = false;
    } else if (foreign) {
        error = std::string(kForeign);
        ok = false;
    } else if (!doomed.empty() && !folder.filename().native().ends_with(kIndexFolderSuffix)) {
        error = "the index folder's name does not end with \".zuncidx\"";
        ok = false;
    } else {
        for (const std::string& name : doomed) {
            if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
                error = std::string("cannot remove ") + name + " from the index folder: " + std::strerror(errno);
                ok = false;
            }
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace editor::cidx
