#include "editor/io/file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace editor {

bool FileReader::open(const std::filesystem::path& path, std::string* error) {
    position_ = 0;
    clear();
    return file_.open(path, error);
}

uint64_t FileReader::read(char* into, uint64_t count) {
    if (!file_.is_open()) {
        failed_ = true;
        return 0;
    }
    uint64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(file_.fd(), into + done, count - done, static_cast<off_t>(position_ + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            break;
        }
        if (n == 0) {
            eof_ = true;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    position_ += done;
    return done;
}

bool FileReader::seek(uint64_t offset) {
    if (!file_.is_open()) {
        failed_ = true;
        return false;
    }
    position_ = offset;
    return true;
}

bool FileReader::current_size(uint64_t& size) const {
    struct stat st{};
    if (!file_.is_open() || ::fstat(file_.fd(), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

}  // namespace editor
