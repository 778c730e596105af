// When the file table service writes tables back: the Save job, the save
// timer that searches and applied changes arm (30 s of quiet, at most 300 s
// after the first request), the verdicts an index build learned, and what
// is still written when the program quits (3 s at most).
#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "app/projects/services/file_table_service.h"
#include "editor/workspace/overlay/file_table_overlay.h"

namespace zun_app {
namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kSaveQuietMs = 30'000;
constexpr int64_t kSaveLongestWaitMs = 300'000;
constexpr int64_t kShutdownBudgetNs = 3'000'000'000;

}  // namespace

bool FileTableService::save_due(const State& state) {
    if (!state.table) return false;
    return state.dirty || state.table->verdicts_learned() > state.saved_learned ||
           (state.overlay && state.overlay->verdicts_learned() > 0);
}

void FileTableService::save(const QString& folder, uint64_t generation, bool inline_save) {
    if (cancel_.load()) return;
    fold_overlay(folder, generation);
    Root root;
    std::shared_ptr<const editor::FileTable> table;
    uint64_t learned = 0;
    {
        std::lock_guard lock(mutex_);
        const State* state = live_locked(folder, generation);
        if (state == nullptr || !state->table) return;
        root = state->root;
        table = state->table;
        learned = table->verdicts_learned();
        if (!inline_save && learned == state->saved_learned && !state->dirty) return;
    }
    if (save_table(root, *table, rules_of(root)->fingerprint)) {
        std::lock_guard lock(mutex_);
        State* state = live_locked(folder, generation);
        if (state == nullptr || state->table != table) return;
        state->saved_learned = learned;
        if (!state->overlay) state->dirty = false;
        return;
    }
    post([this, folder] {
        if (save_failed_roots_.contains(folder)) return;
        save_failed_roots_.insert(folder);
        emit saveFailed(folder);
    });
}

void FileTableService::note_search_finished() {
    bool owed = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = states_.constBegin(); it != states_.constEnd() && !owed; ++it) owed = save_due(it.value());
    }
    if (!owed || save_timer_.isActive()) return;
    save_first_armed_ = now_ns();
    save_timer_.start(static_cast<int>(kSaveQuietMs));
}

void FileTableService::schedule_save() {
    post([this] { arm_save_timer(); });
}

void FileTableService::arm_save_timer() {
    const int64_t now = now_ns();
    if (!save_timer_.isActive()) save_first_armed_ = now;
    const int64_t waited_ms = (now - save_first_armed_) / kNsPerMs;
    const int64_t interval = waited_ms >= kSaveLongestWaitMs ? 0 : std::min(kSaveQuietMs, kSaveLongestWaitMs - waited_ms);
    save_timer_.start(static_cast<int>(interval));
}

void FileTableService::save_learned_now() {
    std::lock_guard lock(mutex_);
    bool queued = false;
    for (auto it = states_.constBegin(); it != states_.constEnd(); ++it) {
        if (save_due(it.value())) queued = queue_locked(JobKind::Save, it.key()) || queued;
    }
    if (queued) wake_locked();
}

void FileTableService::adopt_build_verdicts(const Root& root, const editor::FileTableSnapshot& read) {
    if (!read.table) return;
    bool queued_owed = false;
    editor::FileTableSnapshot current;
    {
        std::lock_guard lock(mutex_);
        const State* state = find_locked(root.folder);
        if (state == nullptr) {
            if (!stopping_) {
                queue_.push_back(Job{JobKind::SaveOwed, root.folder, 0,
                                     std::make_shared<const Released>(
                                         Released{root, read.table, read.overlay, rules_of(root)->fingerprint, true})});
                queued_owed = true;
            }
        } else {
            current = editor::FileTableSnapshot{state->table, state->overlay};
        }
    }
    if (current.table && (current.table != read.table || current.overlay != read.overlay)) {
        carry_verdicts(read, current);
    }
    post([this, queued_owed] {
        if (queued_owed) {
            std::lock_guard lock(mutex_);
            wake_locked();
        }
        save_learned_now();
    });
}

void FileTableService::shutdown() {
    std::function<void()> stop_first;
    {
        std::lock_guard lock(mutex_);
        stop_first = std::move(stop_first_hook_);
        stop_first_hook_ = nullptr;
    }
    if (stop_first) stop_first();
    std::vector<Job> retained;
    std::vector<std::unique_ptr<editor::DirWatcher>> taken;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_.store(true);
        for (Job& job : queue_) {
            if (job.kind == JobKind::RemoveForgotten || job.kind == JobKind::SaveOwed) retained.push_back(std::move(job));
        }
        queue_.clear();
        for (auto it = states_.begin(); it != states_.end(); ++it) {
            it->reconcile_queued = false;
            it->watched = false;
        }
        for (auto& [generation, watcher] : watchers_) taken.push_back(std::move(watcher));
        watchers_.clear();
    }
    taken.clear();
    wake_.notify_all();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();

    const int64_t deadline = now_ns() + kShutdownBudgetNs;
    const auto may_write = [&] { return has_application() && now_ns() < deadline; };
    for (const Job& job : retained) {
        try {
            if (job.kind == JobKind::RemoveForgotten) {
                remove_forgotten(job.root);
            } else if (job.released && may_write()) {
                save_owed(*job.released);
            }
        } catch (const std::exception&) {
        }
    }

    std::vector<Released> owed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = states_.constBegin(); it != states_.constEnd(); ++it) {
            const State& state = it.value();
            if (save_due(state)) {
                owed.push_back(Released{state.root, state.table, state.overlay, rules_of(state.root)->fingerprint, false});
            }
        }
    }
    for (const Released& released : owed) {
        if (!may_write()) break;
        const uint64_t learned = released.table->verdicts_learned();
        bool written = false;
        try {
            written = save_owed(released);
        } catch (const std::exception&) {
            continue;
        }
        if (!written) continue;
        std::lock_guard lock(mutex_);
        State* state = find_locked(released.root.folder);
        if (state == nullptr || state->table != released.table) continue;
        state->saved_learned = learned;
        if (!state->overlay) state->dirty = false;
    }
    poll_timer_.stop();
    save_timer_.stop();
}

}  // namespace zun_app
