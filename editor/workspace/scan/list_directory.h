// Lists one folder for a scan: its admitted regular files (links to files
// followed) with size and time, and the subfolders to descend into (links to
// folders never followed), with at most one status call per entry.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/workspace/scan/listing.h"

namespace editor {

struct IgnoreChain;
struct RootRules;

namespace detail {

enum ListStatus : uint32_t {
    kListed = 0,        // completely, or partly after a cancel or an iteration error
    kCannotOpen = 1,    // the folder cannot be opened
    kNamesTooLarge = 2, // the listing's names would pass 4 GiB
    kNotEntered = 3,    // a pseudo file system mounted below its parent: not entered
};

// What a walk tells the lister about one folder and learns back from it.
struct ListContext {
    bool follow_link = false;         // `dir` may be a link to a folder (only the root a user chose)
    std::optional<dev_t> parent_dev;  // the parent folder's device, to spot mount points
    dev_t own_dev = 0;                // set to the folder's device
    ScanIssues* issues = nullptr;     // counts what leaves the listing incomplete
};

// Appends the files of `dir` to `listing` (whose `rel` the caller set) and
// the names of subfolders to `subdirs`. `chain` is the folder's own ignore
// chain, or null for no ignore test. A folder whose reading is refused for
// lack of permission lists as empty. A folder on another device than its
// parent whose file system is a kernel pseudo file system (proc, sysfs,
// cgroup, debugfs, ...; devtmpfs is not told apart from tmpfs, and its
// devices are skipped anyway) is not entered.
uint32_t list_directory(const std::filesystem::path& dir, Listing& listing, std::vector<std::string>& subdirs,
                        const std::atomic<bool>& cancel, const RootRules& rules, const IgnoreChain* chain,
                        ListContext* context = nullptr);

// Whether a statfs file-system type is one of the kernel's pseudo file systems.
bool is_pseudo_file_system(int64_t type);

}  // namespace detail
}  // namespace editor
