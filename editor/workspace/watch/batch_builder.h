// Collects the changes of one delivery: each path once, in the order of its
// first event, so that a file written ten thousand times in a burst costs its
// receiver one entry.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/workspace/watch/dir_watcher.h"

namespace editor::detail {

class BatchBuilder {
public:
    // `created`: the event created the path or was either side of a rename.
    void add(std::string_view path, bool created);
    void set_must_rescan() { must_rescan_ = true; }
    void set_stopped() { stopped_ = true; }
    // After an allocation failure: nothing but the rescan request is kept.
    void reset_to_rescan();

    bool empty() const { return paths_.empty() && !must_rescan_ && !stopped_; }
    bool stopped() const { return stopped_; }

    // The batch so far; the builder starts empty again.
    DirWatcher::Batch take();

private:
    std::vector<std::string> paths_;
    std::vector<bool> created_;
    std::unordered_map<std::string, size_t> index_;
    bool must_rescan_ = false;
    bool stopped_ = false;
};

}  // namespace editor::detail
