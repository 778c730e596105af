// File times as the workspace engine stores them: signed 64-bit nanoseconds
// since 1970-01-01 00:00 UTC, from stat's timespecs (never from
// std::filesystem's file clock, whose epoch is not the Unix epoch).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <limits>

namespace editor {

// Saturates at the ends of the 64-bit range (about the years 1678 and 2262).
inline int64_t ns_since_epoch(const struct ::timespec& t) {
    const __int128 total = static_cast<__int128>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    if (total > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (total < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(total);
}

inline int64_t mtime_ns_of(const struct ::stat& st) { return ns_since_epoch(st.st_mtim); }
// The inode's change time, which, unlike the modification time, no user can
// set to another value than the clock's.
inline int64_t ctime_ns_of(const struct ::stat& st) { return ns_since_epoch(st.st_ctim); }

}  // namespace editor
