#include "editor/workspace/scan/list_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "editor/io/file_time.h"
#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/rules/own_files.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/rules/storable_name.h"
#include "editor/workspace/scan/open_folder.h"

namespace editor::detail {
namespace {

// Reads a folder's entries with getdents64 straight from its descriptor:
// unlike fdopendir, this costs no extra status call per folder.
class DirReader {
public:
    explicit DirReader(int fd) : fd_(fd) {}
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;

    struct Entry {
        const char* name;
        unsigned char type;
    };
    // False at the end or on an error (then `error` holds its errno).
    bool next(Entry& entry) {
        if (at_ >= filled_) {
            const long n = ::syscall(SYS_getdents64, fd_, buffer_, sizeof(buffer_));
            if (n <= 0) {
                error_ = n < 0 ? errno : 0;
                return false;
            }
            filled_ = static_cast<size_t>(n);
            at_ = 0;
        }
        // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
        const char* record = buffer_ + at_;
        unsigned short length;
        std::memcpy(&length, record + 16, sizeof(length));
        entry.type = static_cast<unsigned char>(record[18]);
        entry.name = record + 19;
        at_ += length;
        return true;
    }
    int fd() const { return fd_; }
    int error() const { return error_; }

private:
    int fd_;
    alignas(8) char buffer_[32768];
    size_t filled_ = 0;
    size_t at_ = 0;
    int error_ = 0;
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

std::string ListContext::shown(const std::filesystem::path& given) const {
    if (root == nullptr) return given.string();
    return (rel.empty() ? *root : *root / std::string(rel)).string();
}

uint32_t open_for_listing(const std::filesystem::path& dir, ListContext& context, int& fd) {
    fd = open_folder_at(context.at, dir.c_str(), context.follow_link);
    if (fd >= 0) return kListed;
    const int error = errno;
    if (error != EACCES || !context.refused_is_empty) return kCannotOpen;
    if (context.issues != nullptr) {
        ++context.issues->unlistable_folders;
        context.issues->note("a folder cannot be read: " + context.shown(dir) + ": " + system_text(error));
    }
    return kListed;
}

uint32_t list_directory(const std::filesystem::path& dir, Listing& listing, std::vector<std::string>& subdirs,
                        const std::atomic<bool>& cancel, const RootRules& rules, const IgnoreChain* chain,
                        ListContext* context) {
    ListContext own;
    ListContext& ctx = context != nullptr ? *context : own;
    int fd = -1;
    const uint32_t opened = open_for_listing(dir, ctx, fd);
    if (fd < 0) return opened;
    const uint32_t status = list_open_folder(fd, listing, subdirs, cancel, rules, chain, ctx);
    ::close(fd);
    return status;
}

uint32_t list_open_folder(int fd, Listing& listing, std::vector<std::string>& subdirs,
                          const std::atomic<bool>& cancel, const RootRules& rules, const IgnoreChain* chain,
                          ListContext& context) {
    ScanIssues* issues = context.issues;
    const auto shown = [&] { return context.shown(listing.rel); };
    struct ::stat own {};
    if (::fstat(fd, &own) == 0) {
        context.own_dev = own.st_dev;
        if (context.parent_dev && own.st_dev != *context.parent_dev) {
            struct ::statfs fs {};
            if (::fstatfs(fd, &fs) == 0 && is_pseudo_file_system(static_cast<int64_t>(fs.f_type))) return kNotEntered;
        }
    }
    DirReader reader(fd);
    const int dfd = fd;

    const std::string& rel = listing.rel;
    const std::string_view folder_name = last_name(rel);
    thread_local std::string prefixed;  // rel + "/" + name, for the ignore test
    prefixed.assign(rel);
    if (!rel.empty()) prefixed.push_back('/');
    const size_t prefix_length = prefixed.size();

    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) return kListed;
        DirReader::Entry entry{};
        if (!reader.next(entry)) {
            if (reader.error() != 0 && issues != nullptr) {
                ++issues->iteration_errors;
                issues->note("a folder could not be read to its end: " + shown() + ": " +
                             system_text(reader.error()));
            }
            return kListed;
        }
        const std::string_view name(entry.name);
        if (name == "." || name == "..") continue;
        if (name.size() > 65535 || (!context.any_names && !is_storable_name(name))) {
            if (issues != nullptr) {
                ++issues->unstorable_names;
                issues->note("a name a table cannot store, in " + shown());
            }
            continue;
        }
        if (is_own_entry(folder_name, name)) continue;

        Kind kind = Kind::Skip;
        struct ::stat st {};
        bool have_stat = false;
        switch (entry.type) {
        case DT_DIR:
            kind = Kind::Folder;
            break;
        case DT_REG:
        case DT_LNK:
            kind = Kind::File;  // decided by the status call below
            break;
        case DT_UNKNOWN:
            if (::fstatat(dfd, entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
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
        if (kind == Kind::File && is_table_file_name(name)) continue;
        if (kind == Kind::File && !rules.admits_file(name)) {
            ++context.files_left_out;
            continue;
        }
        if (chain != nullptr) {
            prefixed.resize(prefix_length);
            prefixed.append(name);
            if (chain->is_ignored(prefixed, kind == Kind::Folder)) {
                if (kind == Kind::File) ++context.files_left_out;
                continue;
            }
        }
        if (kind == Kind::Folder) {
            subdirs.emplace_back(name);
            continue;
        }
        if (!have_stat && !context.sizes && entry.type == DT_REG) {
            if (!push_file(listing, name, 0, 0)) return kNamesTooLarge;
            continue;
        }
        // Follows a link: a link to a regular file is listed with the
        // target's size and time; links to anything else are skipped.
        if (!have_stat && ::fstatat(dfd, entry.name, &st, 0) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;
        if (!push_file(listing, name, static_cast<uint64_t>(st.st_size), mtime_ns_of(st))) return kNamesTooLarge;
    }
}

}  // namespace editor::detail
