// Carrying learned per-file verdicts from one snapshot of a root into
// another: one pass over both, a hash index of the target's folders and a
// merge walk of each folder's sorted file names. A verdict is taken only by
// a file of the same name, size and time that has not learned one yet.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/projects/services/file_table_service.h"
#include "editor/workspace/overlay/file_table_overlay.h"

namespace zun_app {
namespace {

// The files of one folder of a snapshot, held by its table or its overlay.
struct FolderFiles {
    const editor::FileTable* table = nullptr;
    const editor::FileTableOverlay* overlay = nullptr;
    size_t dir = 0;    // the overlay's folder index
    size_t first = 0;  // the index of the folder's first file in its holder
    size_t count = 0;

    std::string_view name(size_t j) const {
        return table != nullptr ? table->file_name(first + j) : std::string_view(overlay->dirs[dir].files[j].name);
    }
    uint64_t size(size_t j) const {
        return table != nullptr ? table->data.file_size[first + j] : overlay->dirs[dir].files[j].size;
    }
    int64_t mtime(size_t j) const {
        return table != nullptr ? table->data.file_mtime[first + j] : overlay->dirs[dir].files[j].mtime;
    }
    editor::FileVerdict verdict(size_t j) const {
        return table != nullptr ? table->verdict(first + j) : overlay->verdict(first + j);
    }
    void set_verdict(size_t j, editor::FileVerdict v) const {
        if (table != nullptr) {
            table->set_verdict(first + j, v);
        } else {
            overlay->set_verdict(first + j, v);
        }
    }
};

// What the snapshot shows, folder by folder: the table's folders the overlay
// does not replace, then the overlay's own.
template <class Visit>
void for_each_folder(const editor::FileTableSnapshot& snapshot, Visit visit) {
    if (const editor::FileTable* table = snapshot.table.get()) {
        const std::vector<uint32_t>* hidden = snapshot.overlay ? &snapshot.overlay->hidden_dirs : nullptr;
        size_t next_hidden = 0;
        for (size_t d = 0; d < table->dir_count(); ++d) {
            if (hidden != nullptr && next_hidden < hidden->size() && (*hidden)[next_hidden] == d) {
                ++next_hidden;
                continue;
            }
            const size_t first = table->dir_first_file[d];
            visit(std::string_view(table->dir_paths[d]),
                  FolderFiles{table, nullptr, 0, first, table->dir_first_file[d + 1] - first});
        }
    }
    if (const editor::FileTableOverlay* overlay = snapshot.overlay.get()) {
        for (size_t k = 0; k < overlay->dirs.size(); ++k) {
            visit(std::string_view(overlay->dirs[k].path),
                  FolderFiles{nullptr, overlay, k, overlay->file_start[k], overlay->dirs[k].files.size()});
        }
    }
}

}  // namespace

uint64_t FileTableService::carry_verdicts(const editor::FileTableSnapshot& from, const editor::FileTableSnapshot& to) {
    std::unordered_map<std::string_view, FolderFiles> targets;
    for_each_folder(to, [&](std::string_view path, const FolderFiles& files) { targets.try_emplace(path, files); });
    uint64_t carried = 0;
    for_each_folder(from, [&](std::string_view path, const FolderFiles& source) {
        const auto found = targets.find(path);
        if (found == targets.end()) return;
        const FolderFiles& target = found->second;
        size_t j = 0;
        for (size_t i = 0; i < source.count && j < target.count; ++i) {
            const editor::FileVerdict verdict = source.verdict(i);
            if (verdict == editor::FileVerdict::None) continue;
            const std::string_view name = source.name(i);
            while (j < target.count && target.name(j) < name) ++j;
            if (j == target.count || target.name(j) != name) continue;
            if (target.size(j) != source.size(i) || target.mtime(j) != source.mtime(i)) continue;
            if (target.verdict(j) != editor::FileVerdict::None) continue;
            target.set_verdict(j, verdict);
            ++carried;
        }
    });
    return carried;
}

}  // namespace zun_app
