#include "editor/workspace/scan/file_stamp.h"

#include <sys/stat.h>

#include "editor/io/file_time.h"

namespace editor {

FileStamp stamp_from(const struct ::stat& st) {
    return FileStamp{st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0, mtime_ns_of(st), ctime_ns_of(st)};
}

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stamp_from(st);
}

}  // namespace editor
