#include "editor/workspace/search/search_listing.h"

#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/table/file_table.h"

namespace editor::detail {

std::filesystem::path SearchListing::open_path(const SearchEntry& entry) const {
    if (entry.row < 0 || table == nullptr) return {};
    if (!entry.in_overlay) return table->file_path(static_cast<size_t>(entry.row));
    if (overlay == nullptr) return {};
    return overlay->file_path(table->root, entry.overlay_dir, static_cast<size_t>(entry.row));
}

void SearchListing::learn_verdict(const SearchEntry& entry, FileVerdict verdict) const {
    if (entry.row < 0) return;
    const auto row = static_cast<size_t>(entry.row);
    if (entry.in_overlay) {
        if (overlay != nullptr && row < overlay->file_count() && overlay->verdict(row) != verdict)
            overlay->set_verdict(row, verdict);
    } else if (table != nullptr && table->verdict(row) != verdict) {
        table->set_verdict(row, verdict);
    }
}

}  // namespace editor::detail
