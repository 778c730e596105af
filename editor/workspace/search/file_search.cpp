#include "editor/workspace/search/file_search.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "editor/search/text_query.h"
#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/search/find_pipeline.h"
#include "editor/workspace/search/query_filter.h"
#include "editor/workspace/search/search_one_file.h"
#include "editor/workspace/search/text_parts.h"
#include "editor/workspace/table/file_table.h"

namespace editor {

namespace {

using Status = FileSearchOutcome::Status;

FileSearchOutcome not_searched(std::string reason) {
    FileSearchOutcome outcome;
    outcome.status = Status::NotSearched;
    outcome.reason = std::move(reason);
    return outcome;
}

// What every form sets up before it lists files.
class SearchRun {
public:
    SearchRun(std::string_view query, const FileSearchOptions& options, const FileSearchReceiver& on_result,
              const FileSearchCancel& cancel, const TextExtractor* extractor)
        : options_(options), on_result_(on_result), cancel_(cancel), query_(query, options.search),
          extractor_(extractor != nullptr && extractor->usable() ? extractor : nullptr), rich_(extractor_) {
        unreadable_.store(0);
        listing.stats = options.stats;
        listing.unreadable = &unreadable_;
        progress_.callable = &options.progress;
    }

    // Empty when the query can be searched, else why not.
    std::string invalid_reason() const {
        if (query_.is_valid()) return {};
        if (query_.pattern().empty()) return "the query is empty";
        return "the regular expression is not valid";
    }

    void start() {
        detail::PipelineConfig config;
        config.max_workers = options_.threads != 0 ? options_.threads : automatic_search_threads();
        config.max_file_bytes = options_.max_file_bytes;
        config.match_cap = options_.max_matches_per_file == 0 ? kNoMatchLimit : options_.max_matches_per_file;
        config.part_bytes = detail::effective_part_bytes(query_, options_.part_bytes);
        pipeline_.emplace(listing, query_, extractor_, on_result_, cancel_, progress_, config);
    }

    bool cancelled() {
        if (cancel_ && cancel_()) {
            cancelled_ = true;
            return true;
        }
        return false;
    }
    void skip() { progress_.add(); }
    bool add(detail::SearchEntry entry) {
        if (pipeline_->add(std::move(entry))) return true;
        cancelled_ = true;
        return false;
    }
    bool is_rich(std::string_view name) { return rich_.is_rich(name); }
    bool is_rich(const std::filesystem::path& path) { return rich_.is_rich(path); }
    const FileSearchOptions& options() const { return options_; }

    // Delivers everything and reports the final count; the outcome.
    FileSearchOutcome finish() {
        if (!cancelled_ && !pipeline_->finish()) cancelled_ = true;
        FileSearchOutcome outcome;
        outcome.partial_results = pipeline_->partial_results();
        pipeline_.reset();  // joins the workers
        outcome.unreadable_files = unreadable_.load();
        if (cancelled_) {
            outcome.status = Status::Cancelled;
            return outcome;
        }
        progress_.report_final();
        return outcome;
    }

    detail::SearchListing listing;

private:
    const FileSearchOptions& options_;
    const FileSearchReceiver& on_result_;
    const FileSearchCancel& cancel_;
    TextQuery query_;
    const TextExtractor* extractor_;
    detail::RichFiles rich_;
    detail::SearchProgress progress_;
    std::atomic<uint64_t> unreadable_{0};
    bool cancelled_ = false;
    std::optional<detail::Pipeline> pipeline_;
};

// The overlay's files after the table's rows, folder by folder; the row mask
// covers table rows only.
void list_overlay(SearchRun& run, const FileTableOverlay& overlay) {
    const FileSearchOptions& options = run.options();
    for (size_t k = 0; k < overlay.dirs.size(); ++k) {
        const OverlayDir& dir = overlay.dirs[k];
        for (size_t j = 0; j < dir.files.size(); ++j) {
            if (run.cancelled()) return;
            const OverlayFile& file = dir.files[j];
            const uint64_t row = overlay.file_start[k] + j;
            const bool rich = run.is_rich(std::string_view(file.name));
            if (!rich && overlay.verdict(row) == FileVerdict::Binary) {
                run.skip();
                continue;
            }
            if (rich && file.size > options.max_rich_bytes) {
                run.skip();
                continue;
            }
            detail::SearchEntry entry;
            entry.size = file.size;
            entry.cap = rich ? options.max_rich_bytes : options.max_file_bytes;
            entry.rich = rich;
            entry.row = static_cast<int64_t>(row);
            entry.measure_size = true;
            entry.in_overlay = true;
            entry.overlay_dir = k;
            if (rich) entry.path = run.listing.open_path(entry).native();
            if (!run.add(std::move(entry))) return;
        }
    }
}

FileSearchOutcome search_table(const FileTable& table, const FileTableOverlay* overlay, std::string_view query,
                               const FileSearchOptions& options, const FileSearchReceiver& on_result,
                               const FileSearchCancel& cancel, const TextExtractor* extractor) {
    SearchRun run(query, options, on_result, cancel, extractor);
    if (std::string reason = run.invalid_reason(); !reason.empty()) return not_searched(std::move(reason));
    std::error_code ec;
    if (!std::filesystem::is_directory(table.root, ec))
        return not_searched("the folder " + table.root.string() + " no longer exists");
    run.listing.table = &table;
    run.listing.overlay = overlay;
    run.listing.filter = options.filter.get();
    if (overlay != nullptr && options.filter) {
        run.listing.overlay_dir_paths.reserve(overlay->dirs.size());
        for (const OverlayDir& dir : overlay->dirs)
            run.listing.overlay_dir_paths.push_back(detail::root_relative(table.root, dir.path, ""));
    }
    if (options.stored_text) run.listing.stored_text = &options.stored_text;
    run.start();

    const std::vector<bool>* mask = options.row_mask.get();
    const std::vector<uint32_t> no_hidden;
    const std::vector<uint32_t>& hidden = overlay != nullptr ? overlay->hidden_dirs : no_hidden;
    auto next_hidden = hidden.begin();
    const size_t rows = table.file_count();
    bool stopped = false;
    for (size_t row = 0; row < rows; ++row) {
        if (run.cancelled()) {
            stopped = true;
            break;
        }
        if (mask != nullptr && row < mask->size() && !(*mask)[row]) continue;
        // Rows run folder by folder in ascending order, as the hidden list does.
        const uint32_t dir = table.data.file_dir[row];
        while (next_hidden != hidden.end() && *next_hidden < dir) ++next_hidden;
        if (next_hidden != hidden.end() && *next_hidden == dir) continue;
        const std::string_view name = table.file_name(row);
        const bool rich = run.is_rich(name);
        const uint64_t size = table.data.file_size[row];
        if (!rich && table.verdict(row) == FileVerdict::Binary) {
            run.skip();
            continue;
        }
        if (rich && size > options.max_rich_bytes) {
            run.skip();
            continue;
        }
        detail::SearchEntry entry;
        if (rich) entry.path = table.file_path(row).native();
        entry.size = size;
        entry.cap = rich ? options.max_rich_bytes : options.max_file_bytes;
        entry.rich = rich;
        entry.row = static_cast<int64_t>(row);
        entry.measure_size = true;
        if (!run.add(std::move(entry))) {
            stopped = true;
            break;
        }
    }
    if (!stopped && overlay != nullptr) list_overlay(run, *overlay);
    return run.finish();
}

}  // namespace

uint32_t automatic_search_threads() {
    const unsigned c = std::max(1u, std::thread::hardware_concurrency()) * 4;
    return c < 5 ? 1 : std::min(c / 5, 32u);
}

FileSearchOutcome file_search(const std::filesystem::path& root, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel, const TextExtractor* extractor) {
    return file_search(root, default_root_rules(), query, options, on_result, cancel, extractor);
}

FileSearchOutcome file_search(const std::filesystem::path& root, const RootRules& rules, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel, const TextExtractor* extractor) {
    namespace fs = std::filesystem;
    SearchRun run(query, options, on_result, cancel, extractor);
    if (std::string reason = run.invalid_reason(); !reason.empty()) return not_searched(std::move(reason));
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) return not_searched("cannot list the folder " + root.string() + ": " + ec.message());
    run.start();
    const QueryFilter* filter = options.filter.get();
    std::vector<IgnoreChainPtr> chains{extend_chain(rules.base_chain, rules, root, "")};
    std::vector<std::string> rels{std::string()};

    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            ec.clear();
            continue;
        }
        if (run.cancelled()) break;
        const auto depth = static_cast<size_t>(it.depth());
        if (depth >= chains.size()) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::directory_entry& item = *it;
        std::error_code type_ec;
        const bool is_dir = item.is_directory(type_ec);
        if (type_ec) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = item.path().filename().native();
        std::string rel = depth == 0 ? name : rels[depth] + "/" + name;
        if (is_dir) {
            if (chains[depth]->is_ignored(rel, true)) {
                it.disable_recursion_pending();
                continue;
            }
            chains.resize(depth + 2);
            rels.resize(depth + 2);
            chains[depth + 1] = extend_chain(chains[depth], rules, root, rel);
            rels[depth + 1] = std::move(rel);
            continue;
        }
        if (!item.is_regular_file(type_ec) || type_ec) continue;
        if (!rules.admits_file(name) || chains[depth]->is_ignored(rel, false) ||
            (filter != nullptr && !filter->admits(rel))) {
            run.skip();
            continue;
        }
        const bool rich = run.is_rich(std::string_view(name));
        const uint64_t cap = rich ? options.max_rich_bytes : options.max_file_bytes;
        std::error_code size_ec;
        const uint64_t size = item.file_size(size_ec);
        if (size_ec || (rich && size > cap)) {
            run.skip();
            continue;
        }
        detail::SearchEntry entry;
        entry.path = item.path().native();
        entry.size = size;
        entry.cap = cap;
        entry.rich = rich;
        if (!run.add(std::move(entry))) break;
    }
    return run.finish();
}

FileSearchOutcome file_search(const FileTableSnapshot& snapshot, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel, const TextExtractor* extractor) {
    if (!snapshot.table) return not_searched("the folder has no file table yet");
    return search_table(*snapshot.table, snapshot.overlay.get(), query, options, on_result, cancel, extractor);
}

FileSearchOutcome file_search(const FileTable& table, std::string_view query, const FileSearchOptions& options,
                              const FileSearchReceiver& on_result, const FileSearchCancel& cancel,
                              const TextExtractor* extractor) {
    return search_table(table, nullptr, query, options, on_result, cancel, extractor);
}

FileSearchOutcome file_search(const std::vector<std::filesystem::path>& paths, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel, const TextExtractor* extractor) {
    SearchRun run(query, options, on_result, cancel, extractor);
    if (std::string reason = run.invalid_reason(); !reason.empty()) return not_searched(std::move(reason));
    run.start();
    for (const std::filesystem::path& path : paths) {
        if (run.cancelled()) break;
        detail::SearchEntry entry;
        entry.path = path.native();
        entry.rich = run.is_rich(path);
        entry.cap = entry.rich ? options.max_rich_bytes : options.max_file_bytes;
        entry.measure_size = true;
        if (!run.add(std::move(entry))) break;
    }
    return run.finish();
}

}  // namespace editor
