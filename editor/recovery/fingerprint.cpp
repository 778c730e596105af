#include "editor/recovery/fingerprint.h"

#include <sys/stat.h>

#include "editor/io/fnv1a64.h"
#include "editor/io/mapped_file.h"
#include "editor/io/mapping_guard.h"

namespace editor::recovery {

int64_t mtime_ms_of(int64_t seconds, int64_t nanoseconds) {
    // The total in nanoseconds, divided with C++'s truncation toward zero;
    // 128 bits keep it exact for every time a file system can hold.
    const __int128 total = static_cast<__int128>(seconds) * 1'000'000'000 + nanoseconds;
    return static_cast<int64_t>(total / 1'000'000);
}

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
    // The file clock of the standard library does not count from the Unix
    // epoch here, so the time comes from stat itself.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{static_cast<uint64_t>(st.st_size), mtime_ms_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)};
}

std::optional<Fingerprint> fingerprint_of(const std::filesystem::path& path) {
    const std::optional<FileStamp> stamp = stamp_of(path);
    if (!stamp) return std::nullopt;
    std::optional<MappedFile> mapping;
    try {
        mapping = MappedFile::open(path);
    } catch (...) {
        return std::nullopt;
    }
    if (!mapping) return std::nullopt;

    Fingerprint fingerprint;
    fingerprint.size = mapping->size();
    fingerprint.mtime_ms = stamp->mtime_ms;
    const std::string_view bytes = mapping->view();
    uint64_t hash = 0;
    if (!run_guarded([&] { hash = fnv1a64(bytes); })) return std::nullopt;
    fingerprint.hash = hash;
    return fingerprint;
}

}  // namespace editor::recovery
