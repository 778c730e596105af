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
    : options_(options), on_result_(on_result), cancel_(cancel), query_(query, options.search),
      extractor_(extractor != nullptr && extractor->usable() ? extractor : nullptr), rich_(extractor_) {
    listing.stats = options.stats;
    listing.unreadable = &unreadable_;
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

bool SearchRun::add(SearchEntry entry) {
    if (pipeline_->add(std::move(entry))) return true;
    cancelled_ = true;
    return false;
}

bool SearchRun::deliver() {
    if (pipeline_->deliver_ready()) return true;
    cancelled_ = true;
    return false;
}

FileSearchOutcome SearchRun::finish() {
    if (!cancelled_ && !pipeline_->finish()) cancelled_ = true;
    FileSearchOutcome outcome;
    outcome.partial_results = pipeline_->partial_results();
    pipeline_.reset();  // joins the workers
    outcome.unreadable_files = unreadable_.load();
    outcome.unlistable_folders = unlistable_;
    if (cancelled_) {
        outcome.status = FileSearchOutcome::Status::Cancelled;
        return outcome;
    }
    progress_.report_final();
    return outcome;
}

}  // namespace editor::detail
