#include "editor/workspace/overlay/file_table_overlay.h"

namespace editor {

FileTableOverlay::FileTableOverlay(std::vector<uint32_t> hidden_dirs_, std::vector<OverlayDir> dirs_,
                                   const std::vector<uint8_t>& given)
    : hidden_dirs(std::move(hidden_dirs_)), dirs(std::move(dirs_)) {
    file_start.reserve(dirs.size() + 1);
    uint64_t total = 0;
    file_start.push_back(0);
    for (const OverlayDir& d : dirs) {
        total += d.files.size();
        file_start.push_back(total);
    }
    verdicts = std::make_unique<std::atomic<uint8_t>[]>(total);
    const uint64_t copied = given.size() < total ? given.size() : total;
    for (uint64_t i = 0; i < total; ++i) verdicts[i].store(i < copied ? given[i] : 0, std::memory_order_relaxed);
}

std::filesystem::path FileTableOverlay::file_path(const std::filesystem::path& root, size_t dir, size_t i) const {
    if (dir >= dirs.size() || i < file_start[dir] || i - file_start[dir] >= dirs[dir].files.size()) return {};
    std::filesystem::path path = root;
    if (!dirs[dir].path.empty()) path /= dirs[dir].path;
    return path / dirs[dir].files[i - file_start[dir]].name;
}

void FileTableOverlay::set_verdict(size_t i, FileVerdict v) const {
    const uint8_t before = verdicts[i].exchange(static_cast<uint8_t>(v), std::memory_order_relaxed);
    if (v != FileVerdict::None && before == 0) learned.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace editor
