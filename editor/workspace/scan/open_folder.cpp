#include "editor/workspace/scan/open_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace editor::detail {

OpenFolder::OpenFolder(int fd, std::atomic<uint32_t>* count) : fd_(fd), count_(count) {
    if (count_ != nullptr) count_->fetch_add(1, std::memory_order_relaxed);
}

OpenFolder::~OpenFolder() {
    ::close(fd_);
    if (count_ != nullptr) count_->fetch_sub(1, std::memory_order_relaxed);
}

int open_folder_at(int at, const char* name, bool follow_link) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link && at == AT_FDCWD ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::openat(at, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int open_folder_below(int root, std::string_view rel) {
    int current = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    std::string name;
    for (size_t from = 0; current >= 0 && from < rel.size();) {
        const size_t slash = std::min(rel.find('/', from), rel.size());
        name.assign(rel.substr(from, slash - from));
        from = slash + 1;
        if (name.empty()) continue;
        const int next = open_folder_at(current, name.c_str());
        const int error = errno;
        ::close(current);
        errno = error;
        current = next;
    }
    return current;
}

std::string_view last_name(std::string_view rel) {
    const size_t slash = rel.rfind('/');
    return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

std::string_view parent_rel(std::string_view rel) {
    const size_t slash = rel.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : rel.substr(0, slash);
}

}  // namespace editor::detail
