#include "editor/workspace/overlay/overlay_merge.h"

#include <vector>

#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/scan/build_table.h"
#include "editor/workspace/scan/listing.h"

namespace editor {

std::optional<FileTable> merge(const FileTableSnapshot& snapshot) {
    if (!snapshot.table) return std::nullopt;
    const FileTable& base = *snapshot.table;
    const FileTableOverlay* overlay = snapshot.overlay.get();
    static const std::vector<uint32_t> kNone;
    const std::vector<uint32_t>& hidden = overlay != nullptr ? overlay->hidden_dirs : kNone;

    std::vector<detail::Listing> listings;
    listings.reserve(base.dir_count() + (overlay != nullptr ? overlay->dirs.size() : 0));
    size_t h = 0;
    for (size_t row = 0; row < base.dir_count(); ++row) {
        while (h < hidden.size() && hidden[h] < row) ++h;
        if (h < hidden.size() && hidden[h] == row) continue;
        detail::Listing& l = listings.emplace_back();
        l.rel = base.dir_paths[row];
        const uint64_t first = base.dir_first_file[row];
        const uint64_t end = base.dir_first_file[row + 1];
        l.verdicts.reserve(end - first);
        for (uint64_t f = first; f < end; ++f) {
            if (!detail::push_file(l, base.file_name(f), base.data.file_size[f], base.data.file_mtime[f])) {
                return std::nullopt;
            }
            l.verdicts.push_back(static_cast<uint8_t>(base.verdict(f)));
        }
    }
    if (overlay != nullptr) {
        for (size_t k = 0; k < overlay->dirs.size(); ++k) {
            const OverlayDir& d = overlay->dirs[k];
            detail::Listing& l = listings.emplace_back();
            l.rel = d.path;
            l.verdicts.reserve(d.files.size());
            for (size_t j = 0; j < d.files.size(); ++j) {
                const OverlayFile& file = d.files[j];
                if (!detail::push_file(l, file.name, file.size, file.mtime)) return std::nullopt;
                l.verdicts.push_back(static_cast<uint8_t>(overlay->verdict(overlay->file_start[k] + j)));
            }
        }
    }
    detail::Built built = detail::build_table(std::move(listings), nullptr);
    if (!built.data) return std::nullopt;
    return FileTable(base.root, std::move(*built.data));
}

}  // namespace editor
