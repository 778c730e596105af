#include "editor/io/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace editor {

namespace {

constexpr size_t kBufferSize = 256 * 1024;
// write(2) moves at most about 2 GiB per call; stay well below.
constexpr size_t kMaxSyscallBytes = size_t{1} << 30;
constexpr int kMaxNameAttempts = 100;
constexpr int kMaxLinkHops = 40;

std::atomic<detail::TempNumberSource> g_number_source{nullptr};

uint64_t next_temp_number() {
    detail::TempNumberSource source = g_number_source.load(std::memory_order_acquire);
    return source ? source() : detail::random_temp_number();
}

// The process umask, read without changing it (umask(2) can only be read by
// setting it, which would race with other threads creating files).
mode_t current_umask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                found = true;
                break;
            }
        }
        std::fclose(status);
        if (found) return static_cast<mode_t>(value & 0777);
    }
    return 022;
}

// False when `path` exists and is anything but a regular file (or, when
// links are replaced, a symbolic link). A missing entry is fine (a new file);
// other stat errors surface at open or rename.
bool absent_or_regular(const std::filesystem::path& path, bool replace_link) {
    struct stat st;
    if ((replace_link ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0) return true;
    return S_ISREG(st.st_mode) || (replace_link && S_ISLNK(st.st_mode));
}

// Follows symbolic links at the last component so that the file they point to
// is replaced and the links survive. A dangling link resolves to the path it
// names. Folders on the way are left as they are: the rename stays inside the
// folder that holds the real file either way.
bool resolve_final_links(const std::filesystem::path& target, std::filesystem::path& out, int& error) {
    std::filesystem::path current = target;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = current;
            return true;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        std::filesystem::path next(link);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = ELOOP;
    return false;
}

void sync_folder(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);  // the data itself is already on disk; a folder that cannot sync costs only the name
    ::close(dir);
}

}  // namespace

const char* to_string(AtomicFileWriter::Stage stage) {
    switch (stage) {
        case AtomicFileWriter::Stage::None: return "none";
        case AtomicFileWriter::Stage::Resolve: return "resolving the link";
        case AtomicFileWriter::Stage::Open: return "creating the temporary file";
        case AtomicFileWriter::Stage::Write: return "writing";
        case AtomicFileWriter::Stage::Permissions: return "setting permissions";
        case AtomicFileWriter::Stage::Sync: return "flushing to disk";
        case AtomicFileWriter::Stage::Close: return "closing";
        case AtomicFileWriter::Stage::Rename: return "replacing the file";
        case AtomicFileWriter::Stage::Usage: return "writing (the file is not open)";
        case AtomicFileWriter::Stage::NotRegular: return "not a regular file";
        case AtomicFileWriter::Stage::Declined: return "replacing the file was declined";
    }
    return "unknown";
}

std::string AtomicFileWriter::Failure::message() const {
    if (stage == Stage::NotRegular || stage == Stage::Declined) return to_string(stage);
    std::string text = to_string(stage);
    text += " failed";
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}

namespace detail {

TempNumberSource set_temp_number_source(TempNumberSource source) {
    return g_number_source.exchange(source, std::memory_order_acq_rel);
}

uint64_t random_temp_number() {
    uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got == sizeof value) return value;
    // Without getrandom the library's device still gives full-width values.
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace detail

std::filesystem::path AtomicFileWriter::make_temp_sibling(const std::filesystem::path& target) {
    std::string name = ".";
    name += target.filename().native();
    name += '.';
    name += std::to_string(next_temp_number());
    name += ".tmp";
    return target.parent_path() / name;
}

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_ || fd_ >= 0 || !temp_.empty()) abort();
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept { take_over(other); }

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this == &other) return *this;
    abort();
    take_over(other);
    return *this;
}

void AtomicFileWriter::take_over(AtomicFileWriter& other) noexcept {
    target_ = std::move(other.target_);
    destination_ = std::move(other.destination_);
    temp_ = std::move(other.temp_);
    fd_ = other.fd_;
    buffer_ = std::move(other.buffer_);
    buffered_ = other.buffered_;
    options_ = other.options_;
    ok_ = other.ok_;
    committed_ = other.committed_;
    failure_ = std::move(other.failure_);
    // The source is left idle and "committed", so destroying it removes nothing.
    other.target_.clear();
    other.destination_.clear();
    other.temp_.clear();
    other.fd_ = -1;
    other.buffered_ = 0;
    other.ok_ = true;
    other.committed_ = true;
    other.failure_.reset();
}

bool AtomicFileWriter::fail(Stage stage, int error) {
    if (!failure_) failure_ = Failure{stage, error};
    ok_ = false;
    return false;
}

bool AtomicFileWriter::open(const std::filesystem::path& target, const Options& options) {
    abort();
    failure_.reset();
    committed_ = false;
    options_ = options;
    target_ = target;

    auto give_up = [this](Stage stage, int error) {
        fail(stage, error);
        target_.clear();
        destination_.clear();
        temp_.clear();
        ok_ = true;  // idle again; the reason stays in failure_
        return false;
    };

    if (target.empty() || !target.has_filename()) return give_up(Stage::Open, EISDIR);
    int error = 0;
    if (options.replace_link) {
        destination_ = target;
    } else if (!resolve_final_links(target, destination_, error)) {
        return give_up(Stage::Resolve, error);
    }
    if (!destination_.has_filename()) return give_up(Stage::Open, EISDIR);
    if (!absent_or_regular(destination_, options.replace_link)) return give_up(Stage::NotRegular, 0);

    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::filesystem::path candidate = make_temp_sibling(destination_);
        // O_EXCL refuses any existing entry, a planted symbolic link included;
        // O_NOFOLLOW makes that explicit for the last component.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = std::move(candidate);
            if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
            buffered_ = 0;
            ok_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) return give_up(Stage::Open, errno);
    }
    return give_up(Stage::Open, EEXIST);
}

bool AtomicFileWriter::write_all(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd_, data, std::min(size, kMaxSyscallBytes));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Stage::Write, errno);
        }
        if (n == 0) return fail(Stage::Write, EIO);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::flush_buffer() {
    if (buffered_ == 0) return true;
    size_t n = buffered_;
    buffered_ = 0;
    return write_all(buffer_.get(), n);
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (fd_ < 0) {
        if (!failure_) failure_ = Failure{Stage::Usage, 0};
        return false;
    }
    if (!ok_) return false;
    if (bytes.empty()) return true;
    if (bytes.size() >= kBufferSize) {
        // Large pieces go straight to the kernel: no copy through the buffer.
        return flush_buffer() && write_all(bytes.data(), bytes.size());
    }
    if (buffered_ + bytes.size() > kBufferSize && !flush_buffer()) return false;
    std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
    buffered_ += bytes.size();
    return true;
}

void AtomicFileWriter::discard_temp() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    buffered_ = 0;
}

bool AtomicFileWriter::commit(const RenameCheck& may_replace) {
    if (fd_ < 0) {
        if (!failure_) failure_ = Failure{Stage::Usage, 0};
        return false;
    }
    bool good = ok_ && flush_buffer();

    if (good) {
        struct stat old;
        const bool replace_link = options_.replace_link;
        bool exists = (replace_link ? ::lstat(destination_.c_str(), &old) : ::stat(destination_.c_str(), &old)) == 0;
        // A link about to be replaced lends the new file neither mode nor owner.
        if (exists && replace_link && S_ISLNK(old.st_mode)) exists = false;
        if (exists && !S_ISREG(old.st_mode)) {
            good = fail(Stage::NotRegular, 0);  // something else took the name since open
        } else if (exists) {
            // Owner first: a change of owner clears set-id bits that fchmod restores.
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
                if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
                    (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
                }
            }
            if (::fchmod(fd_, old.st_mode & 07777) != 0) good = fail(Stage::Permissions, errno);
        } else {
            mode_t mode = options_.new_file_mode ? *options_.new_file_mode : (0666 & ~current_umask());
            if (::fchmod(fd_, mode & 07777) != 0) good = fail(Stage::Permissions, errno);
        }
    }
    if (good && options_.durable && ::fsync(fd_) != 0) good = fail(Stage::Sync, errno);

    int fd = fd_;
    fd_ = -1;
    buffered_ = 0;
    if (::close(fd) != 0 && errno != EINTR && good) good = fail(Stage::Close, errno);

    std::filesystem::path temp = std::move(temp_);
    temp_.clear();
    if (good && may_replace && !may_replace()) good = fail(Stage::Declined, 0);
    if (!good) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), destination_.c_str()) != 0) {
        fail(Stage::Rename, errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (options_.durable) sync_folder(destination_);
    committed_ = true;
    return true;
}

void AtomicFileWriter::abort() {
    discard_temp();
    target_.clear();
    destination_.clear();
    ok_ = true;
}

}  // namespace editor
