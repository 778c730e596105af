#include "editor/workspace/watch/local_volume.h"

#include <sys/vfs.h>

namespace editor::detail {

bool is_network_file_system(int64_t type) {
    switch (static_cast<uint64_t>(type) & 0xFFFFFFFFull) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFE534D42:  // SMB2
    case 0xFF534D42:  // CIFS
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
        return true;
    default:
        return false;
    }
}

bool is_local_volume(const std::filesystem::path& path) {
    struct ::statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return false;
    return !is_network_file_system(static_cast<int64_t>(fs.f_type));
}

}  // namespace editor::detail
