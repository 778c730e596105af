// A read-only private memory mapping of a whole regular file. Move-only; the
// destructor unmaps. The descriptor is closed as soon as the file is mapped.
//
// Another program can still shrink the file underneath: reading a page past
// its new end raises SIGBUS, so bulk readers of the bytes should read them
// under editor::run_guarded (editor/io/mapping_guard.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

class MappedFile {
public:
    // Maps `path`. An empty file gives an engaged value with no mapping (null
    // data, size 0). Nothing when the file cannot be opened, is not a regular
    // file ("not a regular file"; a FIFO is refused at once) or cannot be
    // mapped; the reason then goes to `error` when given.
    static std::optional<MappedFile> open(const std::filesystem::path& path, std::string* error = nullptr);

    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    void unmap();

    const char* data() const { return data_; }
    uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, static_cast<size_t>(size_)}; }

private:
    MappedFile(const char* data, uint64_t size) : data_(data), size_(size) {}

    const char* data_ = nullptr;
    uint64_t size_ = 0;
};

}  // namespace editor
