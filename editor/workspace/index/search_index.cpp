#include "editor/workspace/index/search_index.h"

namespace editor::cidx {

std::shared_ptr<const TableMatch> SearchIndex::match_for(const std::shared_ptr<const FileTable>& table,
                                                         const std::atomic<bool>* cancel) const {
    if (!table) return nullptr;
    std::lock_guard lock(mutex_);
    if (match_ && table_.lock() == table) return match_;
    auto match = std::make_shared<const TableMatch>(TableMatch::make(index_, *table, cancel));
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return nullptr;
    match_ = std::move(match);
    table_ = table;
    return match_;
}

StoredTextProvider stored_texts(std::shared_ptr<const SearchIndex> index, std::shared_ptr<const TableMatch> match,
                                std::shared_ptr<const std::vector<bool>> mask) {
    return [index = std::move(index), match = std::move(match),
            mask = std::move(mask)](uint64_t row) -> std::optional<StoredText> {
        if (!index || !match || !mask) return std::nullopt;
        if (row >= mask->size() || !(*mask)[row]) return std::nullopt;
        const uint64_t slot = match->at(row);
        if (slot == TableMatch::kNone) return std::nullopt;
        const auto& views = index->index().views();
        const uint32_t position = TableMatch::segment_of(slot);
        if (position >= views.size()) return std::nullopt;
        const SegmentView& view = views[position];
        const std::optional<std::string_view> text = view.text(TableMatch::file_of(slot));
        if (!text) return std::nullopt;
        const std::optional<SegmentFile> file = view.file(TableMatch::file_of(slot));
        if (!file) return std::nullopt;
        return StoredText{*text, file->size, file->mtime_ns};
    };
}

}  // namespace editor::cidx
