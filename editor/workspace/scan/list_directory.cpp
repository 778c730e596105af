#include "editor/workspace/scan/list_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "editor/io/file_time.h"
#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/rules/own_files.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/rules/storable_name.h"

namespace editor::detail {
namespace {

class DirHandle {
public:
    explicit DirHandle(DIR* dir) : dir_(dir) {}
    ~DirHandle() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

std::string system_text(int error) { return std::strerror(error); }

enum class Kind { Skip, Folder, File };

}  // namespace

bool is_pseudo_file_system(int64_t type) {
    switch (static_cast<uint64_t>(type) & 0xFFFFFFFFull) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x62656570:  // configfs
    case 0xcafe4a11:  // bpf
    case 0x6165676c:  // pstore
    case 0x19800202:  // mqueue
        return true;
    default:
        return false;
    }
}

uint32_t list_directory(const std::filesystem::path& dir, Listing& listing, std::vector<std::string>& subdirs,
                        const std::atomic<bool>& cancel, const RootRules& rules, const IgnoreChain* chain,
                        const dev_t* parent_dev, dev_t* own_dev, ScanIssues* issues) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES) {
            if (issues != nullptr) {
                ++issues->unlistable_folders;
                issues->note("a folder cannot be read: " + dir.string() + ": " + system_text(error));
            }
            return kListed;
        }
        return kCannotOpen;
    }
    struct ::stat own {};
    if (::fstat(fd, &own) == 0) {
        if (own_dev != nullptr) *own_dev = own.st_dev;
        if (parent_dev != nullptr && own.st_dev != *parent_dev) {
            struct ::statfs fs {};
            if (::fstatfs(fd, &fs) == 0 && is_pseudo_file_system(static_cast<int64_t>(fs.f_type))) {
                ::close(fd);
                return kNotEntered;
            }
        }
    }
    DirHandle handle(::fdopendir(fd));
    if (handle.get() == nullptr) {
        ::close(fd);
        return kCannotOpen;
    }
    const int dfd = ::dirfd(handle.get());

    const std::string& rel = listing.rel;
    const size_t last_slash = rel.rfind('/');
    const std::string_view folder_name =
        last_slash == std::string::npos ? std::string_view(rel) : std::string_view(rel).substr(last_slash + 1);
    thread_local std::string prefixed;  // rel + "/" + name, for the ignore test
    prefixed.assign(rel);
    if (!rel.empty()) prefixed.push_back('/');
    const size_t prefix_length = prefixed.size();

    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) return kListed;
        errno = 0;
        const struct dirent* entry = ::readdir(handle.get());
        if (entry == nullptr) {
            if (errno != 0 && issues != nullptr) {
                ++issues->iteration_errors;
                issues->note("a folder could not be read to its end: " + dir.string() + ": " + system_text(errno));
            }
            return kListed;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (name.size() > 65535 || !is_storable_name(name)) {
            if (issues != nullptr) {
                ++issues->unstorable_names;
                issues->note("a name a table cannot store, in " + dir.string());
            }
            continue;
        }
        if (is_index_entry(folder_name, name)) continue;

        Kind kind = Kind::Skip;
        struct ::stat st {};
        bool have_stat = false;
        switch (entry->d_type) {
        case DT_DIR:
            kind = Kind::Folder;
            break;
        case DT_REG:
        case DT_LNK:
            kind = Kind::File;  // decided by the status call below
            break;
        case DT_UNKNOWN:
            if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                kind = Kind::Folder;
            } else if (S_ISREG(st.st_mode)) {
                kind = Kind::File;
                have_stat = true;
            } else if (S_ISLNK(st.st_mode)) {
                kind = Kind::File;
            }
            break;
        default:
            break;
        }
        if (kind == Kind::Skip) continue;
        if (kind == Kind::File && (is_table_file_name(name) || !rules.admits_file(name))) continue;
        if (chain != nullptr) {
            prefixed.resize(prefix_length);
            prefixed.append(name);
            if (chain->is_ignored(prefixed, kind == Kind::Folder)) continue;
        }
        if (kind == Kind::Folder) {
            subdirs.emplace_back(name);
            continue;
        }
        // Follows a link: a link to a regular file is listed with the
        // target's size and time; links to anything else are skipped.
        if (!have_stat && ::fstatat(dfd, entry->d_name, &st, 0) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;
        if (!push_file(listing, name, static_cast<uint64_t>(st.st_size), mtime_ns_of(st))) return kNamesTooLarge;
    }
}

}  // namespace editor::detail
