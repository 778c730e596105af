// Brings the content index of one root up to date with the root's file
// table: files the index does not hold yet (or holds with another size or
// time) are read on reader threads, reduced to trigrams and appended as new
// segments, each made live by a rewritten manifest. Segments are never
// rewritten; a folder bound to other rules is started over.
//
//   BuildOptions options;
//   options.dir = project / ".zun" / "root.zuncidx";
//   options.binding = {key, rules.fingerprint, 4194304};
//   options.cancel = &stop;
//   BuildResult result = build_content_index(snapshot, options);
//
// Readers also store each file's text-or-binary verdict into the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "editor/workspace/index/free_space.h"
#include "editor/workspace/index/index_manifest.h"
#include "editor/workspace/index/root_stats.h"
#include "editor/workspace/index/thread_priority.h"

namespace editor {
struct FileTableSnapshot;
struct TextExtractor;
}  // namespace editor

namespace editor::cidx {

struct BuildProgress {
    uint64_t files_done = 0;
    uint64_t files_total = 0;
    uint64_t bytes_done = 0;
    uint64_t bytes_total = 0;
};

enum class BuildOutcome : uint32_t {
    Finished = 0,
    Interrupted = 1,
    DiskSpace = 2,
    WriteFailed = 3,
    // Every candidate was taken, but some are left for a later build: files
    // changed just before or while they were read.
    FilesLeft = 4,
};

// "finished", "interrupted", "stopped: disk space", "stopped: write failed",
// "finished: files left".
const char* outcome_text(BuildOutcome outcome);

struct BuildOptions {
    std::filesystem::path dir;  // the index folder; its name should end with ".zuncidx"
    IndexBinding binding;
    const TextExtractor* extractor = nullptr;  // used only when both its callables are set
    uint64_t max_rich_bytes = 64u << 20;
    uint32_t threads = 0;                     // reader threads; 0: half the hardware threads when 4 or more
    uint64_t memory_budget = uint64_t{1} << 30;  // a segment holds at most memory_budget / 16 pairs
    uint64_t max_stored_bytes = 256u << 20;   // stored rich text per segment
    uint64_t min_free_bytes = 5'000'000'000;
    std::function<uint64_t()> free_space;     // empty: statvfs of `dir` (a failure counts as unlimited)
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(const BuildProgress&)> progress;  // from the calling thread, at most every 100 ms
    uint64_t max_segments = 0;                // 0: no limit
    uint64_t* peak_memory = nullptr;          // peak bytes of the pair buffers and their sort scratch
    // Called on a reader thread after a file was read, before its size and
    // time are read again for the final comparison.
    std::function<void(const std::filesystem::path&)> after_read;
    // The time now in nanoseconds since 1970, read as each file's read
    // begins; empty: the system's real-time clock.
    std::function<int64_t()> clock;
};

struct BuildResult {
    BuildOutcome outcome = BuildOutcome::Finished;
    RootStats stats;
    std::string error;  // why a WriteFailed build stopped, in plain English
};

// Blocks until the build ends; starts and joins its reader threads. Call it
// on a thread that has lowered its priority (lower_current_thread_priority).
BuildResult build_content_index(const FileTableSnapshot& snapshot, const BuildOptions& options);

}  // namespace editor::cidx
