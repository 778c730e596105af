// The files of one listed folder, in the order the directory gave them, and
// what went wrong while folders were listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// What makes a table less than complete without failing the scan: folders
// that could not be opened or read, folders whose reading stopped early, and
// names skipped because a table cannot store them.
struct ScanIssues {
    uint64_t unlistable_folders = 0;  // below the start: absent; refused for permission: present and empty
    uint64_t iteration_errors = 0;    // a folder keeps the entries read before the error
    uint64_t unstorable_names = 0;    // not UTF-8, or otherwise not storable
    std::string first_reason;         // the first of these, for a message

    bool empty() const { return unlistable_folders == 0 && iteration_errors == 0 && unstorable_names == 0; }
    void note(std::string reason) {
        if (first_reason.empty()) first_reason = std::move(reason);
    }
    void add(const ScanIssues& other);
};

namespace detail {

struct Listing {
    std::string rel;  // the folder, root-relative; "" for the root
    std::string names;
    std::vector<uint32_t> name_offsets;
    std::vector<uint16_t> name_lengths;
    std::vector<uint64_t> sizes;
    std::vector<int64_t> mtimes;    // nanoseconds since the Unix epoch
    std::vector<uint8_t> verdicts;  // empty, or one FileVerdict per file (from the overlay merge)

    size_t file_count() const { return name_offsets.size(); }
    void clear();
};

// Appends one file; false, with nothing appended, when `names` would pass
// 4,294,967,295 bytes. The name must be at most 65,535 bytes.
bool push_file(Listing& listing, std::string_view name, uint64_t size, int64_t mtime);

}  // namespace detail

}  // namespace editor
