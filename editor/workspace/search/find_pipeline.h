// The engine under every form of find in files: the calling thread queues
// files, worker threads read and search them (big plain files in parallel
// parts), and the calling thread delivers the results strictly in queue
// order. Memory is bounded by the queue length and by the bytes of finished
// but undelivered results; workers never call the caller's callables.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "editor/workspace/search/file_search_types.h"
#include "editor/workspace/search/search_listing.h"
#include "editor/workspace/search/text_extractor.h"

namespace editor {

class TextQuery;

namespace detail {

// Counts finished files and reports the count at most every 100 ms.
struct SearchProgress {
    const std::function<void(size_t)>* callable = nullptr;
    size_t count = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

    void add(uint64_t files = 1);
    void report_final() const {
        if (callable != nullptr && *callable) (*callable)(count);
    }
};

inline constexpr uint64_t kMaxQueuedSlots = 65536;
inline constexpr uint64_t kMaxHeldBytes = 64u << 20;
inline constexpr uint64_t kMinPartBytes = 65536;
inline constexpr uint64_t kMaxParts = 16384;
// Plain files a worker takes at once while the queue is long.
inline constexpr uint64_t kTakeAtOnce = 8;

// How many parts a plain file of `size` is searched in: more than one only
// when it is over its whole-read cap and at least two parts long.
uint64_t split_parts(uint64_t size, uint64_t cap, bool rich, uint64_t part_bytes);
// The part size a query may be split with: 0 (never split) for regular
// expressions and literals that span lines, else at least 64 KiB.
uint64_t effective_part_bytes(const TextQuery& query, uint64_t part_bytes);

struct PipelineConfig {
    uint32_t max_workers = 1;
    uint64_t part_bytes = 0;  // effective; 0 never splits
    uint64_t max_file_bytes = kDefaultMaxFileBytes;
    uint64_t match_cap = kDefaultMaxMatchesPerFile;
};

class Pipeline {
public:
    Pipeline(const SearchListing& listing, const TextQuery& query, const TextExtractor* extractor,
             const std::function<void(FileSearchResult)>& on_result, const std::function<bool()>& cancel,
             SearchProgress& progress, PipelineConfig config);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // All answer false once the search was stopped by the caller's cancel.
    bool add(SearchEntry entry);
    // Queues these files in order, many under one lock; the entries are
    // moved from.
    bool add(std::span<SearchEntry> entries);
    bool finish();
    // Hands out the results that are ready, without waiting.
    bool deliver_ready() { return deliver(); }

    // Delivered results that were cut at the match cap or windowed.
    uint64_t partial_results() const { return partial_results_; }

private:
    // What a worker makes of one slot before storing it under the mutex.
    struct SlotOutput {
        std::optional<FileSearchResult> result;
        bool parted = false;
        bool needs_whole = false;
        uint64_t newlines = 0;
        uint64_t tail_bytes = 0;
        bool has_newline = false;
        bool line_start_unseen = false;
        uint64_t lead = 0;
    };
    struct Slot {
        SearchEntry entry;
        uint64_t seq = 0;
        SlotOutput out;  // written by the worker under the mutex, before `done`
        uint64_t held_bytes = 0;
        bool done = false;
    };
    struct WorkerBuffers {
        std::string read;
        std::string path;
        std::string relative;
    };

    bool deliver();
    bool head_done_locked() const;
    bool caller_cancelled();
    void stop_locked();
    std::optional<FileSearchResult> join(size_t count);
    void work(std::stop_token token);
    SlotOutput process(const Slot& slot, WorkerBuffers& buffers, MatchBudget& budget);
    void process_rich(const Slot& slot, const std::filesystem::path& path, WorkerBuffers& buffers,
                      MatchBudget& budget, SlotOutput& out);
    void process_part(const Slot& slot, const std::filesystem::path& path, WorkerBuffers& buffers,
                      MatchBudget& budget, SlotOutput& out);
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }
    MatchBudget budget() { return MatchBudget{config_.match_cap, &growing_, 0}; }

    const SearchListing& listing_;
    const TextQuery& query_;
    const TextExtractor* extractor_;
    const std::function<void(FileSearchResult)>& on_result_;
    const std::function<bool()>& cancel_;
    SearchProgress& progress_;
    PipelineConfig config_;
    const uint64_t scratch_limit_;
    std::function<bool()> stop_check_;
    std::string scratch_;

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable slot_done_;
    std::condition_variable doc_turn_;
    std::deque<Slot> queue_;
    uint64_t queued_ = 0;
    uint64_t taken_ = 0;
    uint64_t delivered_ = 0;
    uint64_t held_ = 0;
    uint64_t waiting_ = 0;  // workers waiting for work_ready_
    // Matches of results still being built, charged as they are added.
    std::atomic<uint64_t> growing_{0};
    bool finished_ = false;
    std::atomic<bool> stop_{false};
    uint64_t docs_active_ = 0;
    std::vector<uint64_t> doc_tickets_;
    uint64_t partial_results_ = 0;
    std::vector<std::jthread> workers_;
};

}  // namespace detail
}  // namespace editor
