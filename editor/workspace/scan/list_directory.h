// Lists one folder for a scan: its admitted regular files (links to files
// followed) with size and time, and the subfolders to descend into (links to
// folders never followed), with at most one status call per entry. Folders
// are opened by name relative to their parent's descriptor (open_folder.h).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
    int at = AT_FDCWD;                // AT_FDCWD: the folder is a path; else a name in the folder open as `at`
    bool follow_link = false;         // the path may be a link to a folder (only the root a user chose)
    bool refused_is_empty = true;     // a folder refusing to be read lists as present and empty, else kCannotOpen
    bool any_names = false;           // list names a table cannot store too (for a search that stores none)
    bool sizes = true;                // false: regular files are listed without a status call, size and time 0
    std::optional<dev_t> parent_dev;  // the parent folder's device, to spot mount points
    dev_t own_dev = 0;                // set to the folder's device
    uint64_t files_left_out = 0;      // raised for each file the rules or ignore files leave out
    ScanIssues* issues = nullptr;     // counts what leaves the listing incomplete
    // For messages: the folder's path is `root` joined with `rel` when a root
    // is given, else the path given.
    const std::filesystem::path* root = nullptr;
    std::string_view rel;

    std::string shown(const std::filesystem::path& given) const;
};

// Opens a folder to be listed: -1 with kListed for one that refuses reading
// while `refused_is_empty` (counted in the issues), -1 with kCannotOpen when
// it cannot be opened, else its descriptor (the caller closes it).
uint32_t open_for_listing(const std::filesystem::path& dir, ListContext& context, int& fd);

// Appends the files of the folder open as `fd` to `listing` (whose `rel` the
// caller set) and the names of subfolders to `subdirs`; `fd` stays open.
// `chain` is the folder's own ignore chain, or null for no ignore test. A
// folder on another device than its parent whose file system is a kernel
// pseudo file system (proc, sysfs, cgroup, debugfs, ...; devtmpfs is not told
// apart from tmpfs, and its devices are skipped anyway) is not entered.
uint32_t list_open_folder(int fd, Listing& listing, std::vector<std::string>& subdirs,
                          const std::atomic<bool>& cancel, const RootRules& rules, const IgnoreChain* chain,
                          ListContext& context);

// Both: opens `dir` (see ListContext::at) and lists it.
uint32_t list_directory(const std::filesystem::path& dir, Listing& listing, std::vector<std::string>& subdirs,
                        const std::atomic<bool>& cancel, const RootRules& rules, const IgnoreChain* chain,
                        ListContext* context = nullptr);

// Whether a statfs file-system type is one of the kernel's pseudo file systems.
bool is_pseudo_file_system(int64_t type);

}  // namespace detail
}  // namespace editor
