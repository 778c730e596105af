#include "editor/workspace/search/file_search.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/search/search_run.h"
#include "editor/workspace/search/text_parts.h"
#include "editor/workspace/table/file_table.h"

namespace editor {

namespace {

using detail::not_searched;
using detail::SearchRun;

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
                run.skip_rich_too_large();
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
            run.skip_rich_too_large();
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
