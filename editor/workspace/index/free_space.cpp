#include "editor/workspace/index/free_space.h"

#include <sys/statvfs.h>

#include <limits>

namespace editor::cidx {

uint64_t available_bytes(const std::filesystem::path& dir) {
    struct statvfs st;
    std::filesystem::path probe = dir;
    // A folder not made yet: ask for the nearest one that exists.
    while (::statvfs(probe.c_str(), &st) != 0) {
        if (!probe.has_parent_path() || probe.parent_path() == probe) return std::numeric_limits<uint64_t>::max();
        probe = probe.parent_path();
    }
    const unsigned __int128 bytes = static_cast<unsigned __int128>(st.f_bavail) * st.f_frsize;
    return bytes > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                        : static_cast<uint64_t>(bytes);
}

}  // namespace editor::cidx
