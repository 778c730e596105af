// Opening the folders of a tree one name at a time: each folder relative to
// its parent's descriptor with O_NOFOLLOW|O_DIRECTORY, so that a link swapped
// in for a folder on the way can never redirect a walk, and a chain of
// folders deeper than PATH_MAX stays reachable.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace editor::detail {

// An open folder descriptor, closed when the last holder lets it go; the
// jobs of a folder's subfolders share it. `count`, when given, is raised
// while the descriptor is open.
class OpenFolder {
public:
    OpenFolder(int fd, std::atomic<uint32_t>* count);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
    std::atomic<uint32_t>* count_;
};

using OpenFolderPtr = std::shared_ptr<const OpenFolder>;

// Folders a walk keeps open for their subfolders to be opened in; past this,
// a subfolder is opened by walking down from the root again (only very bushy
// and deep trees keep this many parents waiting).
inline constexpr uint32_t kMaxOpenFolders = 512;

// Opens the folder `name` of the folder open as `at`, never through a link;
// `at` AT_FDCWD takes `name` as a path, and then `follow_link` lets a link
// at the path itself lead to a folder (the root a user chose). The
// descriptor, or -1 with errno set.
int open_folder_at(int at, const char* name, bool follow_link = false);

// Opens the folder `rel` ("a/b/c") below the open folder `root` one name at a
// time; `root` itself for an empty `rel`, as a new descriptor. -1 with errno
// set when a name on the way is missing, not a folder, or a link.
int open_folder_below(int root, std::string_view rel);

// The last name of `rel` ("c" of "a/b/c") and the folder holding it ("a/b";
// empty for a name at the root).
std::string_view last_name(std::string_view rel);
std::string_view parent_rel(std::string_view rel);

}  // namespace editor::detail
