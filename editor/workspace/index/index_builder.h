// The working state of one content-index build, shared by the builder thread
// (index_builder.cpp) and the reader threads (index_readers.cpp). Private to
// build_content_index.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/workspace/index/build_content_index.h"
#include "editor/workspace/index/cancel_flag.h"
#include "editor/workspace/index/segment_file.h"
#include "editor/workspace/index/trigram_collector.h"
#include "editor/workspace/scan/file_stamp.h"
#include "editor/workspace/search/search_one_file.h"
#include "editor/workspace/table/file_verdict.h"

namespace editor {
class FileTable;
struct FileTableOverlay;
}

namespace editor::cidx::detail {

// Files changed this recently before their read began are left for a later
// build: a same-size rewrite within one timestamp tick would otherwise leave
// a vouched entry that no longer matches the file. Recency is judged by the
// inode's change time, which no one can date ahead of the clock (an unpacked
// archive or a clock step can date a modification time anywhere).
inline constexpr int64_t kRacyWindowNs = 2'000'000'000;

struct Candidate {
    uint64_t index = 0;  // table row, or overlay file index when in_overlay
    uint64_t dir = 0;    // the overlay folder's place; 0 for table files
    uint64_t size = 0;   // as the table or overlay records it
    bool in_overlay = false;
    bool rich = false;
};

struct Accumulator {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<uint64_t> pairs;  // trigram << 32 | file index in the batch
    std::vector<SegmentFile> files;
    uint64_t stored_bytes = 0;
    uint64_t utf16_files = 0;
    bool ready = false;     // a batch waits to be written
    bool flushing = false;  // the builder is writing one
    bool stopping = false;  // no more files are taken
    uint32_t readers = 0;
    uint64_t pair_limit = 0;
};

class Builder {
public:
    Builder(const FileTableSnapshot& snapshot, const BuildOptions& options);
    BuildResult run();

    // Reader side (index_readers.cpp).
    struct Worker {
        std::string rel;
        std::string buffer;
        TrigramCollector collector;
    };
    void reader_body();
    bool unchanged(const std::filesystem::path& path, const FileStamp& stamp, uint64_t bytes_read) const;
    void add(const std::string& rel, const FileStamp& stamp, const std::vector<uint32_t>& trigrams, bool utf16,
             std::string stored);

private:
    struct Known {
        uint64_t size = 0;
        int64_t mtime_ns = 0;
        bool texts = false;  // a segment holding the path stores texts
    };

    bool cancelled() const { return cidx::cancelled(options_.cancel); }
    bool stopped() const { return stop_.load(std::memory_order_relaxed) || cancelled(); }
    uint64_t free_bytes() const;
    void raise_peak(uint64_t bytes);

    void load_without_table();
    bool prepare();
    bool classify();
    BuildOutcome read_all();
    std::optional<BuildOutcome> flush(std::vector<uint64_t>& pairs, std::vector<SegmentFile>& files,
                                      uint64_t utf16, bool last);
    RootStats stats(BuildOutcome outcome) const;
    // The statistics with the sizes of the segments on disk, saved.
    RootStats saved_stats(BuildOutcome outcome) const;
    uint64_t files_left() const;
    BuildResult finish(BuildOutcome outcome);
    void read_candidate(Worker& worker, const Candidate& candidate);
    void count_unreadable(const Candidate& candidate);
    int64_t now_ns() const;
    // Changed too recently before `started` to be vouched for.
    bool just_modified(const FileStamp& stamp, int64_t started);
    // A candidate's root-relative path, and the path it is read from.
    void rel(const Candidate& candidate, std::string& out) const;
    std::filesystem::path path_of(const Candidate& candidate) const;
    void learn_verdict(const Candidate& candidate, FileVerdict verdict) const;
    // One file met while classifying; false when it gives no candidate.
    bool consider(Candidate& candidate, std::string_view name, int64_t mtime_ns, FileVerdict verdict,
                  editor::detail::RichFiles& rich_files, std::string& rel);

    const FileTableSnapshot& snapshot_;
    const BuildOptions& options_;
    const FileTable* table_ = nullptr;
    const FileTableOverlay* overlay_ = nullptr;
    // Per overlay folder its root-relative prefix ("" for the root, else
    // ending with "/"), or nothing when a folder name cannot be stored.
    std::vector<std::optional<std::string>> prefixes_;
    uint64_t threshold_ = 0;
    bool write_stats_ = false;
    RootStats loaded_;
    Manifest manifest_;
    uint32_t next_id_ = 1;
    std::unordered_map<std::string, Known> known_;
    std::unordered_set<std::string> superseded_;
    std::vector<Candidate> candidates_;
    std::atomic<uint64_t> next_candidate_{0};
    std::atomic<bool> stop_{false};
    Accumulator acc_;
    std::vector<uint64_t> scratch_;
    std::string error_;

    // Classification, on the builder thread.
    bool classified_ = false;
    uint64_t total_bytes_ = 0;
    uint64_t table_files_ = 0, rich_ = 0, binary_known_ = 0;
    uint64_t large_binary_known_ = 0, large_binary_bytes_known_ = 0;
    uint64_t already_indexed_ = 0;
    // Written segments, on the builder thread.
    uint64_t files_written_ = 0, utf16_written_ = 0, segments_written_ = 0, superseded_written_ = 0;
    uint64_t large_text_ = 0, large_text_bytes_ = 0, large_text_max_ = 0;
    // Readers.
    std::atomic<uint64_t> unreadable_{0}, large_unreadable_{0}, binary_learned_{0};
    std::atomic<uint64_t> large_binary_read_{0}, large_binary_bytes_read_{0};
    std::atomic<uint64_t> not_added_{0}, files_done_{0}, bytes_done_{0};
    std::atomic<uint64_t> just_modified_{0};
    std::atomic<uint64_t> peak_{0};
};

}  // namespace editor::cidx::detail
