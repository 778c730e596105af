#include "editor/workspace/watch/batch_builder.h"

namespace editor::detail {

void BatchBuilder::add(std::string_view path, bool created) {
    auto [it, inserted] = index_.try_emplace(std::string(path), paths_.size());
    if (inserted) {
        paths_.emplace_back(path);
        created_.push_back(created);
    } else if (created) {
        created_[it->second] = true;
    }
}

void BatchBuilder::reset_to_rescan() {
    std::vector<std::string>().swap(paths_);
    std::vector<bool>().swap(created_);
    std::unordered_map<std::string, size_t>().swap(index_);
    must_rescan_ = true;
}

DirWatcher::Batch BatchBuilder::take() {
    DirWatcher::Batch batch;
    batch.must_rescan = must_rescan_;
    batch.stopped = stopped_;
    for (size_t k = 0; k < paths_.size(); ++k) {
        if (created_[k]) batch.created.push_back(paths_[k]);
    }
    batch.paths = std::move(paths_);
    paths_.clear();
    created_.clear();
    index_.clear();
    must_rescan_ = false;
    stopped_ = false;
    return batch;
}

}  // namespace editor::detail
