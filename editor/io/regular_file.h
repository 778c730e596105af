// Opening and reading files that must be regular: a FIFO, device, socket or
// folder is refused at once with "not a regular file" instead of blocking the
// caller or handing back endless bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct stat;

namespace editor {

// An open read-only descriptor of a regular file and its size when opened.
// Move-only; closes the descriptor when it goes.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens with O_NONBLOCK|O_CLOEXEC (so a FIFO cannot block) and checks the
    // opened file with fstat. On failure returns false with the reason in
    // `error`: "not a regular file", or "cannot open: <system text>".
    bool open(const std::filesystem::path& path, std::string* error);

    int fd() const { return fd_; }
    uint64_t size() const { return size_; }
    // Modification time when opened, in nanoseconds since the Unix epoch.
    int64_t mtime_ns() const { return mtime_ns_; }
    bool is_open() const { return fd_ >= 0; }

    // Hands the descriptor over to the caller, who must close it.
    int release();
    void close();

    // Reads the whole file from its start into `out` (replacing it): up to
    // the size seen at opening, and on to the end should the file have grown.
    // A read error leaves `out` empty; false with "cannot read: <text>".
    bool read_all(std::string& out, std::string* error) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    int64_t mtime_ns_ = 0;
};

}  // namespace editor
