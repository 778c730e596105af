// The records that find in files hands from the listing thread to its
// workers: one queued unit of work, and what workers need to find and judge
// the rows of a table.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/workspace/search/file_search_types.h"
#include "editor/workspace/table/file_verdict.h"

namespace editor {

class FileTable;
class RegexLines;
struct FileTableOverlay;
class QueryFilter;

namespace detail {

struct SearchEntry {
    std::string path;        // native; empty for plain table rows (resolved by a worker)
    uint64_t size = 0;       // as listed: table size, directory-entry size, or 0
    uint64_t cap = 0;        // max_rich_bytes for rich documents, else max_file_bytes
    bool rich = false;
    int64_t row = -1;        // table or overlay row; -1 outside tables
    bool measure_size = false;  // the listed size may be stale
    bool in_overlay = false;
    uint64_t overlay_dir = 0;
    uint32_t part = 0, parts = 1;
    uint64_t part_len = 0;
};

struct SearchListing {
    const FileTable* table = nullptr;
    const FileTableOverlay* overlay = nullptr;
    const QueryFilter* filter = nullptr;
    // Root-relative prefixes of the overlay's folders, each ending with "/"
    // (empty for the root); filled only when a filter needs them.
    std::vector<std::string> overlay_dir_paths;
    FileSearchStats* stats = nullptr;
    const std::function<std::optional<StoredText>(uint64_t)>* stored_text = nullptr;
    // Files listed but not opened or not read; counted by every thread.
    std::atomic<uint64_t>* unreadable = nullptr;
    // Rich documents found over their cap when opened.
    std::atomic<uint64_t>* rich_too_large = nullptr;
    // A regular expression's candidate lines, when they can be narrowed.
    const RegexLines* regex_lines = nullptr;

    // The path of a table or overlay row.
    std::filesystem::path open_path(const SearchEntry& entry) const;
    // Records what reading a table or overlay row found, when it differs.
    void learn_verdict(const SearchEntry& entry, FileVerdict verdict) const;
    void count_unreadable() const {
        if (unreadable != nullptr) unreadable->fetch_add(1, std::memory_order_relaxed);
    }
    void count_rich_too_large() const {
        if (rich_too_large != nullptr) rich_too_large->fetch_add(1, std::memory_order_relaxed);
    }
};

// How far a file's result may grow, and the shared count that its matches
// are charged to while it grows.
struct MatchBudget {
    uint64_t cap = 0;
    std::atomic<uint64_t>* charge = nullptr;
    uint64_t charged = 0;  // what this file has added to `charge`

    void add(uint64_t bytes) {
        charged += bytes;
        if (charge != nullptr) charge->fetch_add(bytes, std::memory_order_relaxed);
    }
    void release() {
        if (charge != nullptr) charge->fetch_sub(charged, std::memory_order_relaxed);
        charged = 0;
    }
};

// What a result costs the pipeline's memory bound: its path, and per match
// the preview and a fixed overhead.
inline constexpr uint64_t kMatchOverheadBytes = 56;

}  // namespace detail
}  // namespace editor
