// The crash quarantine list: file states whose opening crashed the program,
// which are then not opened again on their own. Plain operations over a list
// the caller loads and stores; a file whose size or modification time changed
// is another identity, so editing it elsewhere lifts its quarantine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace editor {

struct FileIdentity {
    std::string path;    // absolute path, compared byte for byte
    uint64_t size = 0;
    uint64_t mtime = 0;  // in the caller's unit; only compared for equality

    bool operator==(const FileIdentity&) const = default;
};

struct QuarantineEntry {
    FileIdentity identity;
    int64_t when = 0;      // time of the latest crash, in the caller's unit
    uint32_t strikes = 0;  // crashes recorded for this identity, 1 or more

    bool operator==(const QuarantineEntry&) const = default;
};

// Most entries the list keeps.
inline constexpr size_t kQuarantineCapacity = 32;

bool same_file(const FileIdentity& a, const FileIdentity& b);

// One strike quarantines.
bool is_quarantined(std::span<const QuarantineEntry> entries, const FileIdentity& identity);

// Adds a strike to the entry of `identity` (or appends one with a single
// strike) at time `now`, then drops the entries with the oldest crashes until
// at most kQuarantineCapacity remain. The entry just recorded is never
// dropped, whatever its time (the clock may have gone back), so the file that
// just crashed stays quarantined.
void record_crash(std::vector<QuarantineEntry>& entries, const FileIdentity& identity, int64_t now);

// Removes every entry of `identity`; true when one was removed.
bool forget(std::vector<QuarantineEntry>& entries, const FileIdentity& identity);

}  // namespace editor
