// The working half of the file table service: the worker's loop and its
// jobs, loading and checking a root's table, the watcher's change batches
// and the timing that turns them into applied changes, and folding an
// overlay into its table.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <utility>

#include "app/projects/project/project_paths.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/services/native_path.h"
#include "editor/io/log.h"
#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/overlay/overlay_merge.h"
#include "editor/workspace/scan/scan_tree.h"

namespace zun_app {
namespace {

// A burst of change batches is applied once it has been quiet this long, but
// never later than kLongestWaitNs after its first batch. A watcher delivers
// at most one batch per 300 ms, so while changes keep coming its batches
// arrive right on the quiet period's end: quiet is judged a little after
// it, or a steady stream of changes would be applied at every batch.
constexpr int64_t kQuietNs = 300'000'000;
constexpr int64_t kBeatGraceNs = 25'000'000;
constexpr int64_t kLongestWaitNs = 2'000'000'000;
// More pending paths than this are not applied one by one: the root is
// checked again as a whole.
constexpr size_t kMostPendingPaths = 50'000;
// An overlay listing more files than this (or 1 % of the table) is folded.
constexpr size_t kFoldAtFiles = 10'000;

bool generational(FileTableService::JobKind kind) {
    using Kind = FileTableService::JobKind;
    return kind == Kind::Load || kind == Kind::Reconcile || kind == Kind::Save || kind == Kind::Apply;
}

// Whether the folder can be listed at all (as opposed to a scan that failed
// inside it).
bool can_list(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The project files a batch names: ".zun/.zunproject" or ".zun/search.json"
// at the root or below it, each as the project file of its ".zun" folder.
QStringList project_files_in(const QString& folder, const std::vector<std::string>& paths) {
    static const QString kOwn[] = {QStringLiteral(".zun/.zunproject"), QStringLiteral(".zun/search.json")};
    const Qt::CaseSensitivity cs = kPlatformPathRules.fold_case ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QStringList found;
    try {
        for (const std::string& path : paths) {
            const QString rel = QString::fromStdString(path);
            for (const QString& own : kOwn) {
                if (!rel.endsWith(own, cs)) continue;
                const qsizetype prefix = rel.size() - own.size();
                if (prefix > 0 && rel[prefix - 1] != QLatin1Char('/')) continue;
                const QString file =
                    QDir::cleanPath(folder + QLatin1Char('/') + rel.left(prefix) + QStringLiteral(".zun/.zunproject"));
                if (!found.contains(file)) found.append(file);
            }
        }
    } catch (const std::bad_alloc&) {
        found.clear();
    }
    return found;
}

}  // namespace

void FileTableService::run() {
    ::pthread_setname_np(::pthread_self(), "zun-ftab");
    for (;;) {
        std::unique_lock lock(mutex_);
        ++worker_passes_;
        if (stopping_) return;
        const int64_t now = now_ns();
        std::optional<int64_t> next_due;
        const bool queued_reconcile = queue_due_changes_locked(now, next_due);
        if (queue_.empty()) {
            worker_waiting_ = true;
            if (!next_due) {
                wake_.wait(lock);
            } else if (*next_due > now) {
                wake_.wait_for(lock, std::chrono::nanoseconds(*next_due - now));
            }
            worker_waiting_ = false;
            continue;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (queued_reconcile) {
            post([this] {
                start_poll_timer();
                emit progressChanged();
            });
        }
        if (generational(job.kind) && live_locked(job.root, job.generation) == nullptr) continue;
        current_root_ = job.root;
        current_generation_ = job.generation;
        cancel_.store(false);
        scan_progress_.files.store(0);
        scan_progress_.expected.store(0);
        lock.unlock();

        run_job(job);
        if (job.kind == JobKind::Reconcile) {
            post([this, root = job.root] {
                emit reconcileFinished(root);
                emit progressChanged();
            });
        }
        if (seams_.job_done) seams_.job_done(job.kind, job.root);

        lock.lock();
        current_root_.clear();
        current_generation_ = 0;
    }
}

void FileTableService::run_job(const Job& job) {
    try {
        switch (job.kind) {
            case JobKind::Load: load(job.root, job.generation); break;
            case JobKind::Reconcile: reconcile(job.root, job.generation); break;
            case JobKind::Save: save(job.root, job.generation, false); break;
            case JobKind::RemoveForgotten: remove_forgotten(job.root); break;
            case JobKind::Apply: apply(job.root, job.generation); break;
            case JobKind::SaveOwed:
                if (job.released) save_owed(*job.released);
                break;
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        State* state = live_locked(job.root, job.generation);
        if (state == nullptr) return;
        if (job.kind == JobKind::Reconcile) {
            state->reconcile_queued = false;
            state->check_failed = true;
            state->rebuilding = false;
            state->last_check = now_ns();
        } else if (job.kind == JobKind::Apply) {
            state->lost = true;
            state->pending.clear();
            state->pending_created.clear();
            state->applying.clear();
        }
    }
}

bool FileTableService::queue_due_changes_locked(int64_t now, std::optional<int64_t>& next_due) {
    bool queued_reconcile = false;
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        State& state = it.value();
        if (state.reconcile_queued) continue;
        if (state.lost) {
            queued_reconcile = queue_locked(JobKind::Reconcile, it.key()) || queued_reconcile;
            continue;
        }
        if (state.pending.empty()) continue;
        const bool applying = std::any_of(queue_.begin(), queue_.end(), [&](const Job& job) {
            return job.kind == JobKind::Apply && job.root == it.key();
        });
        if (applying) continue;
        const int64_t due = std::min(state.last_change + kQuietNs + kBeatGraceNs, state.first_change + kLongestWaitNs);
        if (due > now) {
            if (!next_due || due < *next_due) next_due = due;
            continue;
        }
        if (!state.table) {  // the next check covers them
            state.pending.clear();
            state.pending_created.clear();
            continue;
        }
        queue_locked(JobKind::Apply, it.key());
    }
    return queued_reconcile;
}

void FileTableService::load(const QString& folder, uint64_t generation) {
    Root root;
    {
        std::lock_guard lock(mutex_);
        const State* state = live_locked(folder, generation);
        if (state == nullptr || state->table) return;
        root = state->root;
    }
    // The stored table first, so that searches have it at once; the watch
    // starts after it but before the check that follows the load, and that
    // check covers whatever changed in between.
    const uint64_t stamp = rules_of(root)->fingerprint;
    if (std::optional<editor::FileTable> stored = read_stored_table(root, stamp)) {
        touch_table_file(table_file_for(root));
        auto table = std::make_shared<const editor::FileTable>(std::move(*stored));
        std::lock_guard lock(mutex_);
        State* state = live_locked(folder, generation);
        if (state == nullptr || state->table) return;
        state->table = std::move(table);
        state->rebuilding = false;
    }
    start_watch(folder, generation);
}

void FileTableService::start_watch(const QString& folder, uint64_t generation) {
    std::shared_ptr<const editor::RootRules> rules;
    {
        std::lock_guard lock(mutex_);
        const State* state = live_locked(folder, generation);
        if (state == nullptr) return;
        rules = rules_of(state->root);
    }
    std::string error;
    auto started = editor::detail::start_dir_watcher(
        native_path(folder), rules,
        [this, folder, generation](editor::DirWatcher::Batch batch) { on_changes(folder, generation, std::move(batch)); },
        &error, seams_.watch);
    Watchers taken;
    bool unwatched = false;
    {
        std::lock_guard lock(mutex_);
        State* state = stopping_ ? nullptr : live_locked(folder, generation);
        if (state != nullptr) {
            const auto old = watchers_.find(generation);
            if (old != watchers_.end()) {
                taken.push_back(std::move(old->second));
                watchers_.erase(old);
            }
            if (started) {
                watchers_[generation] = std::move(started);
                state->watched = !state->watch_broken;
            } else {
                state->watched = false;
                unwatched = true;
            }
        }
        if (started) taken.push_back(std::move(started));
    }
    taken.clear();
    if (unwatched) {
        editor::log_line(editor::LogLevel::Warn, "projects",
                         "changes below " + QFile::encodeName(folder).toStdString() + " are not followed (" + error +
                             "); searches check its file list again at most every 10 minutes");
    }
}

void FileTableService::reconcile(const QString& folder, uint64_t generation) {
    Root root;
    std::shared_ptr<const editor::FileTable> start;
    bool rebuild = false;
    bool restart_watch = false;
    Watchers taken;
    {
        std::lock_guard lock(mutex_);
        State* state = live_locked(folder, generation);
        if (state == nullptr) return;
        root = state->root;
        start = state->table ? state->table : state->previous_table;
        rebuild = !state->table && state->previous_table;
        state->lost = false;
        state->pending.clear();
        state->pending_created.clear();
        if (state->watch_broken) {
            const auto old = watchers_.find(generation);
            if (old != watchers_.end()) {
                taken.push_back(std::move(old->second));
                watchers_.erase(old);
            }
            // A second break in the same life is not repaired.
            if (!state->watch_restarted) {
                state->watch_restarted = true;
                state->watch_broken = false;
                restart_watch = true;
            }
        }
    }
    taken.clear();
    if (restart_watch) start_watch(folder, generation);

    const std::shared_ptr<const editor::RootRules> rules = rules_of(root);
    scan_progress_.expected.store(start ? start->file_count() : 0);
    editor::ScanResult result =
        editor::scan_tree(native_path(folder), *rules, start.get(), 0, scan_progress_, cancel_);
    const bool listable = result.status != editor::kScanFailed || can_list(folder);

    bool installed = false;
    bool must_save = false;
    {
        std::lock_guard lock(mutex_);
        State* state = live_locked(folder, generation);
        if (state == nullptr) return;
        if (result.table) {
            must_save = result.changed || rebuild || state->dirty ||
                        (state->table && state->table->verdicts_learned() > state->saved_learned);
            state->table = std::make_shared<const editor::FileTable>(std::move(*result.table));
            state->overlay.reset();
            state->dirty = false;
            state->saved_learned = 0;
            state->previous_table.reset();
            installed = true;
        }
        if (result.status != editor::kScanCancelled) {
            state->folder_missing = result.status == editor::kScanFailed && !listable;
            state->check_failed = !installed;
            state->rebuilding = false;
        }
        state->reconcile_queued = false;
        state->last_check = now_ns();
    }
    if (!installed || cancel_.load()) return;
    if (must_save || !QFileInfo::exists(table_file_for(root))) save(folder, generation, true);
}

void FileTableService::apply(const QString& folder, uint64_t generation) {
    editor::FileTableSnapshot snapshot;
    std::shared_ptr<const editor::RootRules> rules;
    std::vector<std::string> changed;
    std::vector<std::string> created;
    {
        std::lock_guard lock(mutex_);
        State* state = live_locked(folder, generation);
        if (state == nullptr || !state->table || state->lost || state->reconcile_queued) return;
        snapshot = editor::FileTableSnapshot{state->table, state->overlay};
        rules = rules_of(state->root);
        changed = std::move(state->pending);
        created = std::move(state->pending_created);
        state->pending.clear();
        state->pending_created.clear();
        try {
            state->applying = changed;
        } catch (const std::bad_alloc&) {
            state->lost = true;
            return;
        }
    }
    if (changed.empty()) return;

    const editor::ApplyResult result = editor::apply_changes(snapshot, *rules, changed, created, cancel_);
    const bool listable = result.status != editor::ApplyStatus::Rescan || can_list(folder);
    bool installed = false;
    std::shared_ptr<const editor::FileTableOverlay> overlay;
    {
        std::lock_guard lock(mutex_);
        State* state = live_locked(folder, generation);
        if (state == nullptr) return;
        state->applying.clear();
        switch (result.status) {
            case editor::ApplyStatus::Cancelled: break;
            case editor::ApplyStatus::Rescan:
                if (listable || !state->folder_missing) state->lost = true;
                state->pending.clear();
                state->pending_created.clear();
                break;
            case editor::ApplyStatus::Applied:
                if (state->table != snapshot.table || state->overlay != snapshot.overlay) {
                    state->lost = true;
                } else if (result.changed) {
                    state->overlay = result.overlay;
                    state->dirty = true;
                    overlay = result.overlay;
                    installed = true;
                }
                break;
        }
    }
    if (!installed) return;
    const size_t fold_at = std::max(kFoldAtFiles, snapshot.table->file_count() / 100);
    if (overlay && overlay->file_count() > fold_at && !cancel_.load()) fold_overlay(folder, generation);
    schedule_save();
}

void FileTableService::fold_overlay(const QString& folder, uint64_t generation) {
    editor::FileTableSnapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        const State* state = live_locked(folder, generation);
        if (state == nullptr || !state->table || !state->overlay) return;
        snapshot = editor::FileTableSnapshot{state->table, state->overlay};
    }
    std::optional<editor::FileTable> merged = editor::merge(snapshot);
    std::shared_ptr<const editor::FileTable> table;
    if (merged) table = std::make_shared<const editor::FileTable>(std::move(*merged));
    std::lock_guard lock(mutex_);
    State* state = live_locked(folder, generation);
    if (state == nullptr || state->table != snapshot.table || state->overlay != snapshot.overlay) return;
    if (!table) {
        state->lost = true;
        return;
    }
    state->table = std::move(table);
    state->overlay.reset();
    state->saved_learned = 0;
}

void FileTableService::on_changes(const QString& folder, uint64_t generation, editor::DirWatcher::Batch batch) {
    const QStringList project_files = project_files_in(folder, batch.paths);
    const bool listable = !(batch.must_rescan || batch.stopped) || can_list(folder);
    {
        std::lock_guard lock(mutex_);
        State* state = stopping_ ? nullptr : live_locked(folder, generation);
        if (state == nullptr) return;
        const int64_t now = now_ns();
        if (batch.stopped) {
            state->watch_broken = true;
            state->watched = false;
        }
        // A root whose folder is known to be gone is not checked again and
        // again for every batch that says so.
        if ((batch.must_rescan || batch.stopped) && (listable || !state->folder_missing)) state->lost = true;
        if (!state->lost) {
            if (state->pending.empty()) state->first_change = now;
            try {
                state->pending.insert(state->pending.end(), batch.paths.begin(), batch.paths.end());
                state->pending_created.insert(state->pending_created.end(), batch.created.begin(),
                                              batch.created.end());
                if (state->pending.size() > kMostPendingPaths) state->lost = true;
            } catch (const std::bad_alloc&) {
                state->lost = true;
            }
        }
        if (state->lost) {
            std::vector<std::string>().swap(state->pending);
            std::vector<std::string>().swap(state->pending_created);
        }
        state->last_change = now;
        wake_.notify_all();
    }
    if (project_files.isEmpty()) return;
    post([this, project_files] {
        for (const QString& file : project_files) emit projectFileChanged(file);
    });
}

}  // namespace zun_app
