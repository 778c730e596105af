// An opened content index as searches share it: the index itself, and the
// table match of the last table searched, made once per table object and
// reused by every later search of that table. Shared as a pointer to a
// constant SearchIndex; read by any number of threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/table_match.h"
#include "editor/workspace/search/stored_text.h"

namespace editor {
class FileTable;
}

namespace editor::cidx {

class SearchIndex {
public:
    explicit SearchIndex(OpenIndex index) : index_(std::move(index)) {}
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    const OpenIndex& index() const { return index_; }

    // The match of this very table object (cached); null for a null table or
    // when `cancel` (may be null) was set, which keeps the earlier cache.
    // Concurrent callers for one table wait for a single match to be made.
    std::shared_ptr<const TableMatch> match_for(const std::shared_ptr<const FileTable>& table,
                                                const std::atomic<bool>* cancel) const;

private:
    OpenIndex index_;
    mutable std::mutex mutex_;
    mutable std::weak_ptr<const FileTable> table_;
    mutable std::shared_ptr<const TableMatch> match_;
};

using StoredTextProvider = std::function<std::optional<StoredText>(uint64_t row)>;

// The stored texts of vouched rows: for a row set in `mask`, the text the
// index holds for it with the size and time recorded beside it; nothing for
// other rows and for segments without texts. The callable keeps the three
// objects alive and may be called from any number of threads. Its text views
// point into the segment mapping: copy them under editor::run_guarded.
StoredTextProvider stored_texts(std::shared_ptr<const SearchIndex> index, std::shared_ptr<const TableMatch> match,
                                std::shared_ptr<const std::vector<bool>> mask);

}  // namespace editor::cidx
