#include "editor/workspace/watch/inotify_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <climits>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "editor/io/log.h"
#include "editor/workspace/rules/own_files.h"
#include "editor/workspace/rules/reported_change.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/list_directory.h"
#include "editor/workspace/scan/open_folder.h"
#include "editor/workspace/scan/walk_tree.h"
#include "editor/workspace/scan/work_stack.h"
#include "editor/workspace/watch/batch_builder.h"
#include "editor/workspace/watch/local_volume.h"
#include "editor/workspace/watch/watch_map.h"

namespace editor::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLatency = std::chrono::milliseconds(300);
constexpr auto kPausedPoll = std::chrono::milliseconds(10);

// Threads of a walk over the whole root: listing folders, not adding
// watches, is most of a start's time.
unsigned full_walk_threads() { return std::min(8u, default_worker_threads()); }

// IN_DONT_FOLLOW is left out: watches are added through /proc/self/fd links
// to folders already opened without following any link.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

std::string system_text(int error) { return std::strerror(error); }

std::string watch_limit_text() {
    std::ifstream in("/proc/sys/fs/inotify/max_user_watches");
    unsigned long long limit = 0;
    if (in >> limit) {
        return "the inotify watch limit is reached (fs.inotify.max_user_watches = " + std::to_string(limit) + ")";
    }
    return "the inotify watch limit is reached";
}

std::string join(const std::string& dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    std::string out;
    out.reserve(dir.size() + 1 + name.size());
    out += dir;
    out += '/';
    out += name;
    return out;
}

enum class AddStatus { Ok, LimitReached, Failed };

struct AddOutcome {
    AddStatus status = AddStatus::Ok;
    int error = 0;
};

}  // namespace

struct InotifyWatcher::State {
    State(std::string root_, std::shared_ptr<const RootRules> rules_, Callback callback_, WatchSeams seams_)
        : root(std::move(root_)), rules(std::move(rules_)), callback(std::move(callback_)), seams(std::move(seams_)) {}
    ~State() {
        close_inotify();
        if (stop_fd >= 0) ::close(stop_fd);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void close_inotify() {
        if (inotify_fd >= 0) ::close(inotify_fd);
        inotify_fd = -1;
    }

    std::string absolute(const std::string& rel) const { return rel.empty() ? root : root + "/" + rel; }

    // Folders the root's base rules leave out, and the program's own folders,
    // get no watch: nothing below them is ever reported.
    bool should_watch(std::string_view rel) const {
        if (rel.empty()) return true;
        const size_t slash = rel.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
        const std::string_view parent =
            slash == std::string_view::npos ? std::string_view() : last_name(rel.substr(0, slash));
        if (is_own_folder(parent, name)) return false;
        return !rules->base_chain->is_ignored(rel, true);
    }

    void remove_watches(const std::vector<int>& wds) const {
        for (const int wd : wds) ::inotify_rm_watch(inotify_fd, wd);
    }

    struct AddJob {
        std::string rel;
        OpenFolderPtr parent;  // the parent folder, open; null: opened from the root
        dev_t parent_dev = 0;
        bool has_parent = false;
    };

    // The shared part of one add_tree call.
    struct AddWalk {
        int root_fd = -1;
        std::atomic<uint32_t> open_folders{0};
        std::mutex mutex;      // guards everything below and the watch map
        size_t in_flight = 0;  // new watches being added, counted against the budget
        bool failed = false;
        AddOutcome outcome;
        std::unordered_set<int>* seen = nullptr;
    };

    // Adds the watch of the folder open as `fd` (at `rel`).
    int add_watch(int fd, const std::string& rel) const {
        // Through the descriptor: the folder opened, whatever its depth or a
        // link swapped in on its path since.
        const std::string by_fd = "/proc/self/fd/" + std::to_string(fd);
        const int wd = ::inotify_add_watch(inotify_fd, by_fd.c_str(), kWatchMask);
        if (wd >= 0 || errno != ENOENT) return wd;
        // No /proc: by the path, which only O_NOFOLLOW guards.
        return ::inotify_add_watch(inotify_fd, absolute(rel).c_str(), kWatchMask | IN_DONT_FOLLOW);
    }

    // Watches one folder and queues its subfolders in `made`.
    AddOutcome add_one(AddWalk& walk, const AddJob& job, std::vector<AddJob>& made) {
        int fd = -1;
        if (job.parent) {
            fd = open_folder_at(job.parent->fd(), std::string(last_name(job.rel)).c_str());
        } else {
            fd = open_folder_below(walk.root_fd, job.rel);
        }
        if (fd < 0) {
            if (job.rel.empty()) return AddOutcome{AddStatus::Failed, errno};
            return AddOutcome{};  // gone, replaced or unreadable meanwhile: nothing to watch
        }
        const OpenFolderPtr folder = std::make_shared<const OpenFolder>(fd, &walk.open_folders);
        struct ::stat st {};
        if (::fstat(fd, &st) == 0 && job.has_parent && st.st_dev != job.parent_dev) {
            struct ::statfs fs {};
            if (::fstatfs(fd, &fs) == 0 && is_pseudo_file_system(static_cast<int64_t>(fs.f_type))) return AddOutcome{};
        }
        bool counted = false;
        {
            std::lock_guard<std::mutex> lock(walk.mutex);
            if (!watches.has_path(job.rel)) {
                if (watches.size() + walk.in_flight >= seams.watch_budget) return AddOutcome{AddStatus::LimitReached, ENOSPC};
                ++walk.in_flight;
                counted = true;
            }
        }
        const int wd = add_watch(fd, job.rel);
        const int error = errno;
        std::vector<int> displaced;
        {
            std::lock_guard<std::mutex> lock(walk.mutex);
            if (counted) --walk.in_flight;
            if (wd >= 0) {
                watches.put(wd, job.rel, displaced);
                if (walk.seen != nullptr) walk.seen->insert(wd);
            }
        }
        if (wd < 0) {
            if (error == ENOSPC) return AddOutcome{AddStatus::LimitReached, error};
            if (error == ENOMEM || job.rel.empty()) return AddOutcome{AddStatus::Failed, error};
            return AddOutcome{};
        }
        remove_watches(displaced);

        // The listing reads through its own descriptor; `fd` stays open for
        // the subfolders to be opened in.
        const int list_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        DIR* dir = list_fd < 0 ? nullptr : ::fdopendir(list_fd);
        if (dir == nullptr) {
            if (list_fd >= 0) ::close(list_fd);
            return AddOutcome{};
        }
        const OpenFolderPtr parent =
            walk.open_folders.load(std::memory_order_relaxed) <= kMaxOpenFolders ? folder : nullptr;
        for (;;) {
            const struct dirent* entry = ::readdir(dir);
            if (entry == nullptr) break;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            bool is_folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct ::stat child {};
                is_folder = ::fstatat(fd, entry->d_name, &child, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(child.st_mode);
            }
            if (!is_folder) continue;
            std::string rel = join(job.rel, name);
            if (!should_watch(rel)) continue;
            made.push_back(AddJob{std::move(rel), parent, st.st_dev, true});
        }
        ::closedir(dir);
        return AddOutcome{};
    }

    // Watches `start` and every folder below it that should be watched, on
    // `threads` threads (the calling one among them). Folders already watched
    // keep their watch (the kernel hands back the same descriptor) and take
    // their current path; folders that went away meanwhile are passed over,
    // only the root must be there. `seen` collects the watches met, when
    // given.
    AddOutcome add_tree(const std::string& start, std::unordered_set<int>* seen, unsigned threads = 1) {
        AddWalk walk;
        walk.root_fd = open_folder_at(AT_FDCWD, root.c_str());
        if (walk.root_fd < 0) return AddOutcome{AddStatus::Failed, errno};
        walk.seen = seen;
        std::vector<AddJob> first(1);
        first[0].rel = start;
        drain_work_stack(std::move(first), threads, nullptr, [&](uint32_t, AddJob& job, std::vector<AddJob>& made) {
            AddOutcome outcome;
            try {
                outcome = add_one(walk, job, made);
            } catch (const std::exception&) {
                outcome = AddOutcome{AddStatus::Failed, ENOMEM};
            }
            if (outcome.status == AddStatus::Ok) return true;
            made.clear();
            std::lock_guard<std::mutex> lock(walk.mutex);
            if (!walk.failed) {
                walk.failed = true;
                walk.outcome = outcome;
            }
            return false;
        });
        ::close(walk.root_fd);
        return walk.outcome;
    }

    // The watch cannot go on: report it and read no more.
    void end_watch() {
        pending.set_must_rescan();
        pending.set_stopped();
        reading = false;
    }

    void check(const AddOutcome& outcome) {
        if (outcome.status != AddStatus::Ok) end_watch();
    }

    // A folder arrived (created, or moved in from outside the root).
    void watch_new_folder(const std::string& rel) {
        if (should_watch(rel)) check(add_tree(rel, nullptr));
    }

    // A folder moved within the root: its watches follow it to the new path.
    void follow_rename(const std::string& from, const std::string& to) {
        if (should_watch(to)) {
            std::unordered_set<int> seen;
            const AddOutcome outcome = add_tree(to, &seen);
            check(outcome);
            if (outcome.status != AddStatus::Ok) return;
        }
        remove_watches(watches.take_subtree(from));
    }

    // After lost events: watch what was missed, forget what went away.
    void resync() {
        std::unordered_set<int> seen;
        const AddOutcome outcome = add_tree(std::string(), &seen, full_walk_threads());
        if (outcome.status != AddStatus::Ok) {
            end_watch();
            return;
        }
        std::vector<int> gone;
        for (const int wd : watches.all()) {
            if (seen.count(wd) == 0) gone.push_back(wd);
        }
        for (const int wd : gone) watches.erase(wd);
        remove_watches(gone);
    }

    void handle(const struct inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            pending.set_must_rescan();
            resync_needed = true;
            return;
        }
        const std::string* dir = watches.path_of(event.wd);
        if (dir == nullptr) return;  // a watch already forgotten
        if (event.wd == root_wd && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))) {
            end_watch();
            return;
        }
        const std::string_view name = event.len > 0 ? std::string_view(event.name) : std::string_view();
        if (name.empty()) {  // the watched folder itself
            if (event.mask & IN_IGNORED) {
                watches.erase(event.wd);
            } else if (event.mask & IN_UNMOUNT) {
                pending.set_must_rescan();
                resync_needed = true;
            }
            return;
        }
        std::string rel = join(*dir, name);
        if (event.mask & IN_ISDIR) {
            if (event.mask & IN_CREATE) {
                watch_new_folder(rel);
            } else if (event.mask & IN_MOVED_FROM) {
                moved_from[event.cookie] = rel;
            } else if (event.mask & IN_MOVED_TO) {
                const auto from = moved_from.find(event.cookie);
                if (from == moved_from.end()) {
                    watch_new_folder(rel);
                } else {
                    const std::string old = std::move(from->second);
                    moved_from.erase(from);
                    follow_rename(old, rel);
                }
            } else if (event.mask & IN_DELETE) {
                watches.take_subtree(rel);  // the kernel drops their watches itself
            }
        }
        if (is_reported_change(rel, *rules)) {
            pending.add(rel, (event.mask & (IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO)) != 0);
        }
    }

    // Reads every event queued now.
    void drain() {
        alignas(struct inotify_event) char buffer[65536];
        for (;;) {
            if (paused()) break;
            const ssize_t n = ::read(inotify_fd, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            if (n <= 0) {
                end_watch();
                break;
            }
            for (ssize_t at = 0; at < n && reading;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                handle(*event);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            }
            if (!reading) break;
        }
        // A folder moved away with no arrival in the root has left it.
        for (const auto& [cookie, rel] : moved_from) remove_watches(watches.take_subtree(rel));
        moved_from.clear();
        if (resync_needed && reading) resync();
        resync_needed = false;
    }

    bool paused() const { return seams.pause_reading && seams.pause_reading->load(); }

    // The thread's loop; returns when stopped, when the watch ended and its
    // last batch was delivered, or when the handle was dropped from inside
    // the callback.
    void run() {
        Clock::time_point last_delivery = Clock::now() - 2 * kLatency;
        for (;;) {
            int timeout = -1;
            if (!pending.empty()) {
                const auto wait = last_delivery + kLatency - Clock::now();
                timeout = wait <= Clock::duration::zero()
                              ? 0
                              : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
            }
            const bool read_now = reading && !paused();
            if (reading && !read_now && (timeout < 0 || timeout > kPausedPoll.count())) {
                timeout = static_cast<int>(kPausedPoll.count());
            }
            struct pollfd fds[2] = {{stop_fd, POLLIN, 0}, {inotify_fd, POLLIN, 0}};
            const int rc = ::poll(fds, read_now ? 2 : 1, timeout);
            if (rc < 0 && errno != EINTR) {
                end_watch();
                close_inotify();
                callback(pending.take());
                return;
            }
            if (fds[0].revents != 0) return;
            if (read_now && fds[1].revents != 0) {
                try {
                    drain();
                } catch (const std::exception&) {
                    pending.reset_to_rescan();
                    moved_from.clear();
                    resync_needed = true;
                }
            }
            if (!pending.empty() && Clock::now() >= last_delivery + kLatency) {
                const bool last = pending.stopped();
                if (last) close_inotify();
                callback(pending.take());
                last_delivery = Clock::now();
                if (last || abandoned.load()) return;
            }
        }
    }

    const std::string root;  // resolved: no links, no "." or ".."
    const std::shared_ptr<const RootRules> rules;
    const Callback callback;
    const WatchSeams seams;
    int inotify_fd = -1;
    int stop_fd = -1;
    int root_wd = -1;
    std::atomic<std::thread::id> thread_id{};
    std::atomic<bool> abandoned{false};

    // Touched by the thread only, once it runs.
    WatchMap watches;
    BatchBuilder pending;
    std::unordered_map<uint32_t, std::string> moved_from;  // rename cookie to the folder's old path
    bool reading = true;
    bool resync_needed = false;
};

InotifyWatcher::InotifyWatcher(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<InotifyWatcher> InotifyWatcher::start(const std::filesystem::path& folder,
                                                      std::shared_ptr<const RootRules> rules, Callback callback,
                                                      std::string* error, const WatchSeams& seams) {
    const auto fail = [error](std::string text) {
        if (error != nullptr) *error = std::move(text);
        return nullptr;
    };
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return fail("realpath failed");
    if (!is_local_volume(resolved)) return fail("not a local volume");
    const int inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0) return fail("inotify_init1 failed: " + system_text(errno));
    const int stop_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop_fd < 0) {
        const int reason = errno;
        ::close(inotify_fd);
        return fail("eventfd failed: " + system_text(reason));
    }

    if (!rules) rules = std::shared_ptr<const RootRules>(&default_root_rules(), [](const RootRules*) {});
    auto state = std::make_shared<State>(resolved, std::move(rules), std::move(callback), seams);
    state->inotify_fd = inotify_fd;
    state->stop_fd = stop_fd;

    const AddOutcome outcome = state->add_tree(std::string(), nullptr, full_walk_threads());
    if (outcome.status == AddStatus::LimitReached) return fail(watch_limit_text());
    if (outcome.status == AddStatus::Failed) return fail("inotify_add_watch failed: " + system_text(outcome.error));
    state->root_wd = state->watches.wd_of("");

    std::unique_ptr<InotifyWatcher> watcher(new InotifyWatcher(state));
    try {
        watcher->thread_ = std::thread([state] {
            ::pthread_setname_np(::pthread_self(), "zun-dirwatcher");
            state->thread_id.store(std::this_thread::get_id());
            state->run();
        });
    } catch (const std::system_error& e) {
        watcher->state_.reset();
        return fail(std::string("the watcher thread could not be started: ") + e.what());
    }
    return watcher;
}

InotifyWatcher::~InotifyWatcher() {
    if (!state_) return;  // never started
    if (state_->thread_id.load() == std::this_thread::get_id()) {
        // Waiting here would wait for this very call to return.
        log_line(LogLevel::Warn, "workspace",
                 "a directory watcher was destroyed from its own callback; it stops when the callback returns");
        state_->abandoned.store(true);
        thread_.detach();
        return;
    }
    const uint64_t one = 1;
    while (::write(state_->stop_fd, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    thread_.join();
}

}  // namespace editor::detail
