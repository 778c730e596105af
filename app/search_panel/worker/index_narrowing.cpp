#include "app/search_panel/worker/index_narrowing.h"

#include "editor/workspace/index/search_index.h"
#include "editor/workspace/index/select_files.h"

namespace zun_app {

IndexNarrowing narrow_with_index(const FindInFilesWorker::Root& root, std::string_view query,
                                 const std::atomic<bool>* cancel) {
    IndexNarrowing narrowing;
    if (!root.index || !root.snapshot.table) return narrowing;
    std::shared_ptr<const editor::cidx::TableMatch> match = root.index->match_for(root.snapshot.table, cancel);
    if (!match) return narrowing;
    std::optional<editor::cidx::Selection> selection = editor::cidx::select_files(
        root.index->index(), *match, *root.snapshot.table, query, root.pending_changes, cancel);
    if (!selection) return narrowing;
    narrowing.mask = std::make_shared<const std::vector<bool>>(std::move(selection->search));
    narrowing.stored_text = editor::cidx::stored_texts(
        root.index, std::move(match), std::make_shared<const std::vector<bool>>(std::move(selection->vouched)));
    return narrowing;
}

}  // namespace zun_app
