#include "editor/io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "editor/io/file_time.h"

namespace editor {

namespace {

void set_error(std::string* error, const char* what, int err) {
    if (error == nullptr) return;
    *error = what;
    *error += ": ";
    *error += std::strerror(err);
}

}  // namespace

RegularFile::~RegularFile() { close(); }

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), mtime_ns_(other.mtime_ns_) {
    other.fd_ = -1;
    other.size_ = 0;
    other.mtime_ns_ = 0;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        size_ = other.size_;
        mtime_ns_ = other.mtime_ns_;
        other.fd_ = -1;
        other.size_ = 0;
        other.mtime_ns_ = 0;
    }
    return *this;
}

bool RegularFile::open(const std::filesystem::path& path, std::string* error) {
    close();
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        set_error(error, "cannot open", errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        set_error(error, "cannot open", errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        if (error != nullptr) *error = "not a regular file";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    mtime_ns_ = mtime_ns_of(st);
    return true;
}

int RegularFile::release() {
    int fd = fd_;
    fd_ = -1;
    size_ = 0;
    mtime_ns_ = 0;
    return fd;
}

void RegularFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    mtime_ns_ = 0;
}

bool RegularFile::read_all(std::string& out, std::string* error) const {
    out.clear();
    if (fd_ < 0) {
        set_error(error, "cannot read", EBADF);
        return false;
    }
    out.resize(size_);
    uint64_t done = 0;
    for (;;) {
        if (done == out.size()) {
            // The file may have grown since it was opened: read on to its end.
            out.resize(out.size() + (64u << 10));
        }
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            out.clear();
            out.shrink_to_fit();
            set_error(error, "cannot read", err);
            return false;
        }
        if (n == 0) break;
        done += static_cast<uint64_t>(n);
    }
    out.resize(done);
    return true;
}

}  // namespace editor
