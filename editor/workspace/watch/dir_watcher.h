// Keeps one scanned root folder under observation and tells its owner, in
// batches, which paths below the root changed, or that the whole root must be
// checked again because the change stream lost track. It keeps no file list:
// it turns kernel change events into root-relative paths filtered by the
// root's rules.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace editor {

struct RootRules;

class DirWatcher {
public:
    struct Batch {
        // Root-relative, "/"-separated, in the order of their first event;
        // each path once per batch.
        std::vector<std::string> paths;
        // Events were lost or cannot be told as paths: check the whole root.
        bool must_rescan = false;
        // The watch has ended (the root went away, or watching failed); no
        // batch follows this one.
        bool stopped = false;
        // Those entries of `paths` that were created, or were either name of
        // a rename, in the order of `paths`.
        std::vector<std::string> created;
    };
    using Callback = std::function<void(Batch)>;

    // The running watch, or null with the reason in `*error` (when given).
    // The callback runs on the watcher's own thread, one batch at a time,
    // and should hand the batch over quickly; it must not throw.
    static std::unique_ptr<DirWatcher> start(const std::filesystem::path& folder,
                                             std::shared_ptr<const RootRules> rules, Callback callback,
                                             std::string* error);

    // Stops the watch; returns once no callback runs or can still run. Called
    // from the watcher's own callback it does not wait for itself: the watch
    // ends when that callback returns.
    virtual ~DirWatcher() = default;

protected:
    DirWatcher() = default;
    DirWatcher(const DirWatcher&) = delete;
    DirWatcher& operator=(const DirWatcher&) = delete;
};

namespace detail {

// Test seams of a watcher.
struct WatchSeams {
    // At most this many folder watches; one more fails as the kernel's watch
    // limit does.
    size_t watch_budget = std::numeric_limits<size_t>::max();
    // While set, the watcher reads no events, so the kernel's queue fills.
    std::shared_ptr<const std::atomic<bool>> pause_reading;
};

std::unique_ptr<DirWatcher> start_dir_watcher(const std::filesystem::path& folder,
                                              std::shared_ptr<const RootRules> rules, DirWatcher::Callback callback,
                                              std::string* error, const WatchSeams& seams);

}  // namespace detail
}  // namespace editor
