// What a root's content index takes off a plain search: the table rows that
// can hold the query literal, and the index's stored texts of the rich
// documents among them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/search_panel/worker/find_in_files_worker.h"
#include "editor/workspace/search/stored_text.h"

namespace zun_app {

struct IndexNarrowing {
    std::shared_ptr<const std::vector<bool>> mask;  // empty: every row is read
    std::function<std::optional<editor::StoredText>(uint64_t row)> stored_text;
};

// Nothing narrowed for a root without an index or a table, a query the
// index cannot narrow, or once `cancel` is set.
IndexNarrowing narrow_with_index(const FindInFilesWorker::Root& root, std::string_view query,
                                 const std::atomic<bool>* cancel);

}  // namespace zun_app
