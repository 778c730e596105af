#include "editor/workspace/index/table_match.h"

#include <string_view>
#include <unordered_map>

#include "editor/workspace/index/cancel_flag.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/table/file_table.h"

namespace editor::cidx {

namespace {

constexpr uint64_t kPollEvery = 4096;

struct Covered {
    uint64_t slot = TableMatch::kNone;
    uint64_t size = 0;
    int64_t mtime_ns = 0;
};

}  // namespace

void base_rel(const FileTable& table, uint64_t row, std::string& out) {
    out = table.dir_paths[table.data.file_dir[row]];
    if (!out.empty()) out += '/';
    out += table.file_name(row);
}

TableMatch TableMatch::make(const OpenIndex& index, const FileTable& table, const std::atomic<bool>* cancel) {
    TableMatch match;
    const uint64_t rows = table.file_count();
    match.slots_.assign(rows, kNone);

    const auto& views = index.views();
    uint64_t total = 0;
    for (const SegmentView& view : views) total += view.file_count();
    std::unordered_map<std::string, Covered> covered;
    covered.reserve(total);
    for (uint32_t position = 0; position < views.size(); ++position) {
        const SegmentView& view = views[position];
        for (uint32_t i = 0; i < view.file_count(); ++i) {
            if (i % kPollEvery == 0 && cancelled(cancel)) {
                match.slots_.assign(rows, kNone);
                return match;
            }
            std::optional<SegmentFile> file = view.file(i);
            if (!file) continue;
            covered[std::move(file->path)] = {(static_cast<uint64_t>(position) << 32) | i, file->size, file->mtime_ns};
        }
    }

    std::string rel;
    for (uint64_t row = 0; row < rows; ++row) {
        if (row % kPollEvery == 0 && cancelled(cancel)) break;
        base_rel(table, row, rel);
        const auto it = covered.find(rel);
        if (it == covered.end()) continue;
        if (it->second.size == table.data.file_size[row] && it->second.mtime_ns == table.data.file_mtime[row])
            match.slots_[row] = it->second.slot;
    }
    return match;
}

}  // namespace editor::cidx
