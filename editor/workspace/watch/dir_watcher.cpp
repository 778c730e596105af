#include "editor/workspace/watch/dir_watcher.h"

#include "editor/workspace/watch/inotify_watcher.h"

namespace editor {

std::unique_ptr<DirWatcher> DirWatcher::start(const std::filesystem::path& folder,
                                              std::shared_ptr<const RootRules> rules, Callback callback,
                                              std::string* error) {
    return detail::start_dir_watcher(folder, std::move(rules), std::move(callback), error, detail::WatchSeams{});
}

namespace detail {

std::unique_ptr<DirWatcher> start_dir_watcher(const std::filesystem::path& folder,
                                              std::shared_ptr<const RootRules> rules, DirWatcher::Callback callback,
                                              std::string* error, const WatchSeams& seams) {
    return InotifyWatcher::start(folder, std::move(rules), std::move(callback), error, seams);
}

}  // namespace detail
}  // namespace editor
