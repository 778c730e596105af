// The directory watcher on inotify: one inotify instance and one thread per
// root. The thread adds a watch to every folder the root's base rules let in,
// follows new, renamed and removed folders, and gathers events into batches:
// the first change after a quiet spell is delivered at once, later ones at
// most once per 0.3 s.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "editor/workspace/watch/dir_watcher.h"

namespace editor::detail {

class InotifyWatcher final : public DirWatcher {
public:
    struct State;  // shared by the handle and its thread

    // Null with `*error` set when the watch cannot start.
    static std::unique_ptr<InotifyWatcher> start(const std::filesystem::path& folder,
                                                 std::shared_ptr<const RootRules> rules, Callback callback,
                                                 std::string* error, const WatchSeams& seams);
    ~InotifyWatcher() override;

private:
    explicit InotifyWatcher(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace editor::detail
