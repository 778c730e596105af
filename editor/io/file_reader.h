// A positioned reader over an open regular file: the small stream that the
// workspace engine's text readers use in place of an iostream, so that every
// file they read is opened through RegularFile (no FIFO or device can block).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/io/regular_file.h"

namespace editor {

class FileReader {
public:
    FileReader() = default;
    explicit FileReader(RegularFile file) : file_(std::move(file)) {}

    // Opens `path` through RegularFile; false with its reason in `error`.
    bool open(const std::filesystem::path& path, std::string* error = nullptr);
    bool is_open() const { return file_.is_open(); }
    void close() { file_.close(); }
    const RegularFile& file() const { return file_; }

    // Reads up to `count` bytes at the current position; fewer only at the
    // end of the file (which sets eof) or on an error (which sets failed).
    uint64_t read(char* into, uint64_t count);
    // Moves the position; false (and failed) for a closed file.
    bool seek(uint64_t offset);
    uint64_t position() const { return position_; }
    // The file's current size from fstat; false on failure.
    bool current_size(uint64_t& size) const;

    bool eof() const { return eof_; }
    bool failed() const { return failed_; }
    void clear() { eof_ = failed_ = false; }

private:
    RegularFile file_;
    uint64_t position_ = 0;
    bool eof_ = false;
    bool failed_ = false;
};

}  // namespace editor
