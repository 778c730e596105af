// The records of find in files: what a search is asked to do, what it hands
// back per file, how it ended, and the counters it can fill.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/search/search_options.h"
#include "editor/workspace/search/stored_text.h"

namespace editor {

class QueryFilter;

inline constexpr uint64_t kDefaultMaxFileBytes = 4u << 20;
inline constexpr uint64_t kDefaultMaxRichBytes = 64u << 20;
inline constexpr uint64_t kDefaultPartBytes = 4u << 20;
inline constexpr uint64_t kDefaultMaxMatchesPerFile = 10'000;

struct FileSearchStats;

struct FileSearchOptions {
    SearchOptions search;
    uint64_t max_file_bytes = kDefaultMaxFileBytes;  // read whole up to this size
    uint64_t max_rich_bytes = kDefaultMaxRichBytes;  // larger rich documents are skipped
    uint64_t part_bytes = kDefaultPartBytes;         // parts of big files; 0: never split
    uint32_t threads = 0;                            // 0: automatic
    // A result stops growing at this many matches and is marked truncated.
    uint64_t max_matches_per_file = kDefaultMaxMatchesPerFile;
    std::shared_ptr<const QueryFilter> filter;
    std::shared_ptr<const std::vector<bool>> row_mask;  // table forms: clear bits leave table rows out (never overlay files)
    std::function<void(size_t)> progress;
    FileSearchStats* stats = nullptr;
    // Table forms: the index's stored text of a rich row; called from workers.
    std::function<std::optional<StoredText>(uint64_t row)> stored_text;
};

struct FileSearchMatch {
    uint32_t line = 0;    // zero-based, saturating
    uint64_t column = 0;  // bytes from the line's start, line breaks as LF
    uint64_t length = 0;
    std::string preview;  // the line, or a window of a long line
    uint64_t preview_column = 0;
};

struct FileSearchResult {
    std::string path;  // UTF-8, "/" separators
    std::vector<FileSearchMatch> matches;
    uint64_t size = 0;
    int64_t mtime_ms = 0;  // milliseconds since the Unix epoch
    // More matches exist than the per-file cap let through.
    bool truncated = false;
    // A line too long for the regular-expression window was searched in
    // overlapping windows: a match longer than the overlap may be missing.
    bool windowed = false;
};

// How a call of file_search ended.
struct FileSearchOutcome {
    enum class Status : uint8_t {
        Complete = 0,    // every listed file was searched or judged (the counts below say what was not)
        Cancelled = 1,   // the caller's cancel answered true
        NotSearched = 2, // nothing was searched; `reason` says why
    };
    Status status = Status::Complete;
    std::string reason;  // plain English, for NotSearched
    // Files that were listed but could not be opened, read or decoded.
    uint64_t unreadable_files = 0;
    // The folder form: folders below the root that could not be listed, or
    // only in part; their files were not searched.
    uint64_t unlistable_folders = 0;
    // Results cut at the per-file cap or windowed.
    uint64_t partial_results = 0;
    // Rich documents over max_rich_bytes: listed but not searched.
    uint64_t rich_too_large = 0;

    bool complete() const { return status == Status::Complete; }
};

struct FileSearchStats {
    std::atomic<uint64_t> opened{0}, open_failed{0};
    std::atomic<uint64_t> binary_skipped{0};
    std::atomic<uint64_t> large_files{0}, large_bytes{0};
    std::atomic<uint64_t> bytes_loaded{0};
    std::atomic<uint64_t> open_ns{0}, read_ns{0};
    std::atomic<uint64_t> stamped{0}, stamp_ns{0};
    std::atomic<uint64_t> extracted{0}, extract_ns{0};
    std::atomic<uint64_t> stored_used{0}, stored_ns{0};
    // Opens under 100 us, 1 ms, 10 ms, 100 ms, and longer.
    std::atomic<uint64_t> open_latency[5]{};
    uint32_t peak_workers = 0;
};

}  // namespace editor
