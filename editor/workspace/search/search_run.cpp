#include "editor/workspace/search/search_run.h"

namespace editor::detail {

FileSearchOutcome not_searched(std::string reason) {
    FileSearchOutcome outcome;
    outcome.status = FileSearchOutcome::Status::NotSearched;
    outcome.reason = std::move(reason);
    return outcome;
}

SearchRun::SearchRun(std::string_view query, const FileSearchOptions& options, const FileSearchReceiver& on_result,
                     const FileSearchCancel& cancel, const TextExtractor* extractor)
    : options_(options), on_result_(on_result), cancel_(cancel), query_(query, options.search), regex_lines_(query_),
      extractor_(extractor != nullptr && extractor->usable() ? extractor : nullptr), rich_(extractor_) {
    listing.stats = options.stats;
    if (regex_lines_.usable()) listing.regex_lines = &regex_lines_;
    listing.unreadable = &unreadable_;
    listing.rich_too_large = &rich_too_large_;
    progress_.callable = &options.progress;
}

std::string SearchRun::invalid_reason() const {
    if (query_.is_valid()) return {};
    if (query_.pattern().empty()) return "the query is empty";
    return "the regular expression is not valid";
}

void SearchRun::start() {
    PipelineConfig config;
    config.max_workers = options_.threads != 0 ? options_.threads : automatic_search_threads();
    config.max_file_bytes = options_.max_file_bytes;
    config.match_cap = options_.max_matches_per_file == 0 ? kNoMatchLimit : options_.max_matches_per_file;
    config.part_bytes = effective_part_bytes(query_, options_.part_bytes);
    pipeline_.emplace(listing, query_, extractor_, on_result_, cancel_, progress_, config);
}

bool SearchRun::cancelled() {
    if (cancel_ && cancel_()) {
        cancelled_ = true;
        return true;
    }
    return false;
}

namespace {

// Single files handed to the pipeline together, under one lock: listing a
// table row costs far less than queueing it.
constexpr size_t kBatch = 64;

}  // namespace

bool SearchRun::flush_batch() {
    if (batch_.empty()) return true;
    const bool going = pipeline_->add(batch_);
    batch_.clear();
    if (!going) cancelled_ = true;
    return going;
}

bool SearchRun::add(SearchEntry entry) {
    batch_.push_back(std::move(entry));
    return batch_.size() < kBatch || flush_batch();
}

bool SearchRun::add(std::span<SearchEntry> entries) {
    if (!flush_batch()) return false;
    if (pipeline_->add(entries)) return true;
    cancelled_ = true;
    return false;
}

bool SearchRun::deliver() {
    if (!flush_batch()) return false;
    if (pipeline_->deliver_ready()) return true;
    cancelled_ = true;
    return false;
}

FileSearchOutcome SearchRun::finish() {
    if (!cancelled_ && flush_batch() && !pipeline_->finish()) cancelled_ = true;
    FileSearchOutcome outcome;
    outcome.partial_results = pipeline_->partial_results();
    pipeline_.reset();  // joins the workers
    outcome.unreadable_files = unreadable_.load();
    outcome.rich_too_large = rich_too_large_.load();
    outcome.unlistable_folders = unlistable_;
    if (cancelled_) {
        outcome.status = FileSearchOutcome::Status::Cancelled;
        return outcome;
    }
    progress_.report_final();
    return outcome;
}

}  // namespace editor::detail
