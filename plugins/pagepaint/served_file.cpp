#include "served_file.h"

#include <unistd.h>

#include <string>

#include "editor/io/regular_file.h"

namespace pagepaint {

namespace {

// The path the kernel names for an open descriptor.
QByteArray opened_path(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size()) return {};
    target.truncate(length);
    return target;
}

}  // namespace

std::unique_ptr<QFile> open_served_file(const QByteArray& path) {
    editor::RegularFile regular;
    std::string error;
    if (!regular.open(path.toStdString(), &error)) return nullptr;
    if (opened_path(regular.fd()) != path) return nullptr;
    auto file = std::make_unique<QFile>();
    const int fd = regular.release();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

}  // namespace pagepaint
