// What every form of find in files sets up before it lists files: the query,
// the pipeline of worker threads, the recogniser of rich documents, and the
// counters that the outcome reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/search/text_query.h"
#include "editor/workspace/search/file_search.h"
#include "editor/workspace/search/find_pipeline.h"
#include "editor/workspace/search/regex_lines.h"
#include "editor/workspace/search/rich_files.h"
#include "editor/workspace/search/search_listing.h"

namespace editor::detail {

FileSearchOutcome not_searched(std::string reason);

class SearchRun {
public:
    SearchRun(std::string_view query, const FileSearchOptions& options, const FileSearchReceiver& on_result,
              const FileSearchCancel& cancel, const TextExtractor* extractor);
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // Empty when the query can be searched, else why not.
    std::string invalid_reason() const;
    // Starts the pipeline; `listing` must be filled before.
    void start();

    // Polls the caller's cancel; true once it answered true.
    bool cancelled();
    // Counts files judged without being searched.
    void skip(uint64_t files = 1) { progress_.add(files); }
    // Counts a rich document left out for its listed size.
    void skip_rich_too_large() {
        listing.count_rich_too_large();
        skip();
    }
    // Queues a file, or files, in order (single files a few at a time);
    // false once the search was cancelled.
    bool add(SearchEntry entry);
    bool add(std::span<SearchEntry> entries);
    // Hands out the results that are ready; false once cancelled.
    bool deliver();
    bool is_rich(std::string_view name) { return rich_.is_rich(name); }
    bool is_rich(const std::filesystem::path& path) { return rich_.is_rich(path); }
    const FileSearchOptions& options() const { return options_; }
    const TextQuery& query() const { return query_; }
    // Folders below the root that could not be listed, or only in part.
    void count_unlistable(uint64_t folders) { unlistable_ += folders; }

    // Delivers everything and reports the final count; the outcome.
    FileSearchOutcome finish();

    SearchListing listing;

private:
    const FileSearchOptions& options_;
    const FileSearchReceiver& on_result_;
    const FileSearchCancel& cancel_;
    TextQuery query_;
    RegexLines regex_lines_;
    const TextExtractor* extractor_;
    RichFiles rich_;
    SearchProgress progress_;
    std::atomic<uint64_t> unreadable_{0};
    std::atomic<uint64_t> rich_too_large_{0};
    uint64_t unlistable_ = 0;
    bool cancelled_ = false;
    std::vector<SearchEntry> batch_;  // single files not handed to the pipeline yet
    std::optional<Pipeline> pipeline_;

    bool flush_batch();
};

}  // namespace editor::detail
