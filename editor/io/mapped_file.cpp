#include "editor/io/mapped_file.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

#include "editor/io/regular_file.h"

namespace editor {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path, std::string* error) {
    RegularFile file;
    if (!file.open(path, error)) return std::nullopt;
    if (file.size() == 0) return MappedFile();
    void* p = ::mmap(nullptr, static_cast<size_t>(file.size()), PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (p == MAP_FAILED) {
        if (error != nullptr) {
            *error = "cannot map: ";
            *error += std::strerror(errno);
        }
        return std::nullopt;
    }
    return MappedFile(static_cast<const char*>(p), file.size());
}

MappedFile::~MappedFile() { unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        unmap();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void MappedFile::unmap() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), static_cast<size_t>(size_));
    data_ = nullptr;
    size_ = 0;
}

}  // namespace editor
