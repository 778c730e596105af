// The whole of a regular file as a QByteArray, for the rich-document tab's
// loads and read-backs.
#pragma once

#include <QByteArray>

#include <filesystem>
#include <string>

#include "editor/io/regular_file.h"

namespace zun_app {

// A FIFO, device or folder fails at once ("not a regular file"); false with
// the reason in `error` when given.
inline bool read_regular_bytes(const std::filesystem::path& path, QByteArray& bytes, std::string* error = nullptr) {
    editor::RegularFile file;
    std::string raw;
    if (!file.open(path, error) || !file.read_all(raw, error)) return false;
    bytes = QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
    return true;
}

}  // namespace zun_app
