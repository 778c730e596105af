// Whether a folder lies on a volume whose changes the kernel reports: network
// file systems change under other machines' hands without any event here.
#pragma once

#include <cstdint>
#include <filesystem>

namespace editor::detail {

// True for the statfs types of network file systems (NFS, SMB and CIFS, AFS,
// Coda, 9P, Ceph). FUSE counts as local.
bool is_network_file_system(int64_t type);

// False when statfs fails or the volume is a network one.
bool is_local_volume(const std::filesystem::path& path);

}  // namespace editor::detail
