#include "app/search_panel/worker/expected_total.h"

#include "editor/workspace/overlay/file_table_overlay.h"

namespace zun_app {

int64_t expected_files(const editor::FileTableSnapshot& snapshot, const std::vector<bool>* mask) {
    if (!snapshot.table) return -1;
    const editor::FileTable& table = *snapshot.table;
    const auto kept = [mask](size_t row) { return mask == nullptr || row >= mask->size() || (*mask)[row]; };
    const auto kept_in = [&](size_t begin, size_t end) {
        if (mask == nullptr) return int64_t(end - begin);
        int64_t n = 0;
        for (size_t row = begin; row < end; ++row) n += kept(row) ? 1 : 0;
        return n;
    };
    int64_t total = kept_in(0, table.file_count());
    if (const editor::FileTableOverlay* overlay = snapshot.overlay.get()) {
        for (const uint32_t dir : overlay->hidden_dirs) {
            if (size_t(dir) + 1 >= table.dir_first_file.size()) continue;
            total -= kept_in(table.dir_first_file[dir], table.dir_first_file[size_t(dir) + 1]);
        }
        total += int64_t(overlay->file_count());
    }
    return total;
}

}  // namespace zun_app
