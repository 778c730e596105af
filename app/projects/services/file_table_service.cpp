#include "app/projects/services/file_table_service.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <utility>

namespace zun_app {
namespace {

constexpr int kPollMs = 100;
// A root that is not watched is checked again by searches at most this often.
constexpr int64_t kReconcileIntervalNs = 600'000'000'000;

uint64_t stamp_of(const FileTableService::Root& root) { return FileTableService::rules_of(root)->fingerprint; }

// Whether registration `a` is preferred to `b` for a folder several owners
// hold: a project's over a free folder's, the first project file in sorted
// order, then the lower rules fingerprint, so that the same set of
// registrations always gives the same root however often they are sent.
bool preferred(const FileTableService::Root& a, const FileTableService::Root& b) {
    if (a.project_file.isEmpty() != b.project_file.isEmpty()) return !a.project_file.isEmpty();
    if (a.project_file != b.project_file) return a.project_file < b.project_file;
    return stamp_of(a) < stamp_of(b);
}

}  // namespace

// What one registry change leads to once the mutex is released.
struct FileTableService::Changes {
    QStringList dropped;     // released, in the order they went
    QStringList changed;     // released because their rules or project file changed
    QStringList reassigned;  // kept their table under a new key
    bool counted = false;    // a job was queued or an owed save recorded
    bool restarted = false;  // a root was restarted (its progress changed)
};

FileTableService& FileTableService::instance() {
    static FileTableService service;
    return service;
}

FileTableService::FileTableService(Seams seams, QObject* parent) : QObject(parent), seams_(std::move(seams)) {
    poll_timer_.setInterval(kPollMs);
    connect(&poll_timer_, &QTimer::timeout, this, &FileTableService::on_poll);
    save_timer_.setSingleShot(true);
    connect(&save_timer_, &QTimer::timeout, this, &FileTableService::save_learned_now);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &FileTableService::shutdown);
    }
}

FileTableService::~FileTableService() { shutdown(); }

std::shared_ptr<const editor::RootRules> FileTableService::rules_of(const Root& root) {
    if (root.rules) return root.rules;
    // The engine's defaults live for the whole process; nothing to own.
    static const std::shared_ptr<const editor::RootRules> defaults(&editor::default_root_rules(),
                                                                   [](const editor::RootRules*) {});
    return defaults;
}

int64_t FileTableService::now_ns() const {
    if (seams_.steady_ns) return seams_.steady_ns();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool FileTableService::has_application() const {
    if (seams_.has_application) return seams_.has_application();
    return QCoreApplication::instance() != nullptr;
}

void FileTableService::post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

FileTableService::State* FileTableService::find_locked(const QString& folder) {
    const auto it = states_.find(folder);
    return it == states_.end() ? nullptr : &it.value();
}

const FileTableService::State* FileTableService::find_locked(const QString& folder) const {
    const auto it = states_.constFind(folder);
    return it == states_.constEnd() ? nullptr : &it.value();
}

FileTableService::State* FileTableService::live_locked(const QString& folder, uint64_t generation) {
    State* state = find_locked(folder);
    return state != nullptr && state->generation == generation ? state : nullptr;
}

// ---- Registry --------------------------------------------------------------

void FileTableService::set_roots(const QObject* owner, const QList<Root>& roots) {
    QSet<QString> folders;
    for (const Root& root : roots) folders.insert(root.folder);
    Changes changes;
    Watchers taken;
    {
        std::lock_guard lock(mutex_);
        withdraw_locked(owner, folders, changes, taken);
        for (const Root& root : roots) {
            State* existing = find_locked(root.folder);
            if (existing == nullptr) {
                State& state = states_[root.folder];
                state.root = root;
                state.registrations[owner] = root;
                state.generation = next_generation_++;
                const bool loads = queue_locked(JobKind::Load, root.folder);
                const bool checks = queue_locked(JobKind::Reconcile, root.folder);
                changes.counted = changes.counted || loads || checks;
                continue;
            }
            existing->registrations[owner] = root;
            update_registration_locked(root.folder, *existing, changes, taken);
        }
    }
    finish_changes(changes, taken, true);
}

void FileTableService::release(const QObject* owner) {
    Changes changes;
    Watchers taken;
    {
        std::lock_guard lock(mutex_);
        withdraw_locked(owner, {}, changes, taken);
    }
    finish_changes(changes, taken, false);
}

// Takes `owner`'s registration off every folder it holds outside `kept`: a
// folder nobody else holds is dropped, the others derive their root again.
void FileTableService::withdraw_locked(const QObject* owner, const QSet<QString>& kept, Changes& changes,
                                       Watchers& taken) {
    QStringList left;
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        if (!kept.contains(it.key()) && it->registrations.count(owner) != 0) left.append(it.key());
    }
    for (const QString& folder : left) {
        State& state = states_[folder];
        state.registrations.erase(owner);
        if (state.registrations.empty()) {
            drop_locked(folder, changes, taken);
        } else {
            update_registration_locked(folder, state, changes, taken);
        }
    }
}

// The root a folder's registrations give now, compared with the one it had:
// a change of rules restarts it, a change of project file alone re-keys it.
void FileTableService::update_registration_locked(const QString& folder, State& state, Changes& changes,
                                                  Watchers& taken) {
    const Root* best = nullptr;
    for (const auto& [owner, registered] : state.registrations) {
        if (best == nullptr || preferred(registered, *best)) best = &registered;
    }
    const Root derived = *best;
    const bool rules_changed = stamp_of(state.root) != stamp_of(derived);
    const bool file_changed = state.root.project_file != derived.project_file;
    if (rules_changed || file_changed) changes.changed.append(folder);
    if (file_changed && !rules_changed && state.table && !state.reconcile_queued) changes.reassigned.append(folder);
    state.root = derived;
    if (rules_changed) {
        restart_locked(folder, state, taken);
        if (!stopping_) {
            changes.counted = true;
            changes.restarted = true;
        }
    }
}

void FileTableService::drop_locked(const QString& folder, Changes& changes, Watchers& taken) {
    State& state = states_[folder];
    const auto watcher = watchers_.find(state.generation);
    if (watcher != watchers_.end()) {
        taken.push_back(std::move(watcher->second));
        watchers_.erase(watcher);
    }
    std::shared_ptr<const Released> owed;
    if (!stopping_ && save_due(state)) {
        owed = std::make_shared<const Released>(
            Released{state.root, state.table, state.overlay, stamp_of(state.root), false});
    }
    states_.remove(folder);
    erase_jobs_locked(folder);
    if (current_root_ == folder) cancel_.store(true);
    if (owed) {
        queue_.push_back(Job{JobKind::SaveOwed, folder, 0, std::move(owed)});
        changes.counted = true;
    }
    changes.dropped.append(folder);
}

void FileTableService::restart_locked(const QString& folder, State& state, Watchers& taken) {
    const auto watcher = watchers_.find(state.generation);
    if (watcher != watchers_.end()) {
        taken.push_back(std::move(watcher->second));
        watchers_.erase(watcher);
    }
    erase_jobs_locked(folder);
    if (current_root_ == folder) cancel_.store(true);
    if (state.table) state.previous_table = state.table;
    state.table.reset();
    state.overlay.reset();
    state.pending.clear();
    state.pending_created.clear();
    state.lost = false;
    state.dirty = false;
    state.saved_learned = 0;
    state.reconcile_queued = false;
    state.watched = false;
    state.watch_restarted = false;
    state.watch_broken = false;
    state.folder_missing = false;
    state.check_failed = false;
    state.rebuilding = true;
    state.generation = next_generation_++;
    queue_locked(JobKind::Load, folder);
    queue_locked(JobKind::Reconcile, folder);
}

// Outside the mutex: the watchers taken out go (a watcher's callback takes
// the mutex, so none is destroyed while it is held), then the signals.
void FileTableService::finish_changes(Changes& changes, Watchers& taken, bool emit_progress) {
    taken.clear();
    for (const QString& folder : changes.dropped) emit rootReleased(folder);
    for (const QString& folder : changes.changed) emit rootReleased(folder);
    for (const QString& folder : changes.reassigned) emit rootReassigned(folder);
    if (!changes.counted) return;
    {
        std::lock_guard lock(mutex_);
        wake_locked();
    }
    if (emit_progress || changes.restarted) {
        start_poll_timer();
        emit progressChanged();
    }
}

void FileTableService::erase_jobs_locked(const QString& folder) {
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [&](const Job& job) {
                                    return job.root == folder && job.kind != JobKind::RemoveForgotten &&
                                           job.kind != JobKind::SaveOwed;
                                }),
                 queue_.end());
}

bool FileTableService::queue_locked(JobKind kind, const QString& folder) {
    State* state = stopping_ ? nullptr : find_locked(folder);
    if (state == nullptr) return false;
    if (kind == JobKind::Reconcile) state->reconcile_queued = true;
    Job job{kind, folder, state->generation, nullptr};
    if (kind != JobKind::Load) {
        queue_.push_back(std::move(job));
        return true;
    }
    // A table owed to disk is written before the same folder's table is read.
    auto at = queue_.begin();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->kind == JobKind::SaveOwed && it->root == folder) at = it + 1;
    }
    queue_.insert(at, std::move(job));
    return true;
}

void FileTableService::wake_locked() {
    if (stopping_) return;
    if (!worker_started_) {
        worker_started_ = true;
        worker_ = std::thread([this] { run(); });
        return;
    }
    wake_.notify_all();
}

void FileTableService::forget_project_folder(const QString& project_file, const QString& folder) {
    const Root root{folder, project_file, nullptr};
    const QString paths[] = {table_file_for(root), index_dir_for(root)};
    std::unique_lock lock(mutex_);
    if (stopping_) {
        lock.unlock();
        for (const QString& path : paths) remove_forgotten(path);
        return;
    }
    for (const QString& path : paths) {
        if (!path.isEmpty()) queue_.push_back(Job{JobKind::RemoveForgotten, path, 0, nullptr});
    }
    wake_locked();
}

void FileTableService::set_forget_index_hook(std::function<void(const QString&)> hook) {
    std::lock_guard lock(mutex_);
    forget_index_hook_ = std::move(hook);
}

void FileTableService::set_stop_first_hook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    stop_first_hook_ = std::move(hook);
}

// ---- Queries ---------------------------------------------------------------

editor::FileTableSnapshot FileTableService::snapshot(const QString& root) const {
    std::lock_guard lock(mutex_);
    const State* state = find_locked(root);
    if (state == nullptr) return {};
    return editor::FileTableSnapshot{state->table, state->overlay};
}

FileTableService::Root FileTableService::root_of(const QString& root) const {
    std::lock_guard lock(mutex_);
    const State* state = find_locked(root);
    return state != nullptr ? state->root : Root{};
}

QStringList FileTableService::roots_of_project(const QString& project_file) const {
    QStringList out;
    if (project_file.isEmpty()) return out;
    std::lock_guard lock(mutex_);
    for (auto it = states_.constBegin(); it != states_.constEnd(); ++it) {
        if (it->root.project_file == project_file) out.append(it.key());
    }
    out.sort();
    return out;
}

std::shared_ptr<const editor::RootRules> FileTableService::rules(const QString& root) const {
    std::lock_guard lock(mutex_);
    const State* state = find_locked(root);
    return state != nullptr ? rules_of(state->root) : nullptr;
}

bool FileTableService::flag_of(const QString& root, bool State::*flag) const {
    std::lock_guard lock(mutex_);
    const State* state = find_locked(root);
    return state != nullptr && state->*flag;
}

bool FileTableService::is_watched(const QString& root) const { return flag_of(root, &State::watched); }

bool FileTableService::is_reconciling(const QString& root) const { return flag_of(root, &State::reconcile_queued); }

bool FileTableService::has_lost_changes(const QString& root) const { return flag_of(root, &State::lost); }

bool FileTableService::is_rebuilding(const QString& root) const { return flag_of(root, &State::rebuilding); }

bool FileTableService::is_check_failed(const QString& root) const { return flag_of(root, &State::check_failed); }

bool FileTableService::is_folder_missing(const QString& root) const { return flag_of(root, &State::folder_missing); }

std::vector<std::string> FileTableService::pending_changes(const QString& root) const {
    std::lock_guard lock(mutex_);
    const State* state = find_locked(root);
    if (state == nullptr) return {};
    std::vector<std::string> out;
    out.reserve(state->pending.size() + state->applying.size());
    out.insert(out.end(), state->pending.begin(), state->pending.end());
    out.insert(out.end(), state->applying.begin(), state->applying.end());
    return out;
}

FileTableService::Progress FileTableService::progress() const {
    std::lock_guard lock(mutex_);
    Progress out;
    for (auto it = states_.constBegin(); it != states_.constEnd(); ++it) {
        if (it->reconcile_queued) out.queued.append(it.key());
        if (it->check_failed) out.check_failed.append(it.key());
        if (it->folder_missing) out.folder_missing.append(it.key());
    }
    out.checking = !out.queued.isEmpty();
    if (!current_root_.isEmpty()) {
        out.current = current_root_;
        out.files_done = scan_progress_.files.load();
        out.files_expected = scan_progress_.expected.load();
    }
    return out;
}

// ---- Requests --------------------------------------------------------------

void FileTableService::request_reconcile(const QStringList& roots) {
    const int64_t now = now_ns();
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        for (const QString& folder : roots) {
            State* state = find_locked(folder);
            if (state == nullptr || state->reconcile_queued) continue;
            if (state->watched && !state->check_failed) continue;
            // A root never checked has no time to wait for.
            if (state->last_check != 0 && now - state->last_check < kReconcileIntervalNs) continue;
            queued = queue_locked(JobKind::Reconcile, folder) || queued;
        }
        if (queued) wake_locked();
    }
    if (!queued) return;
    start_poll_timer();
    emit progressChanged();
}

void FileTableService::notify_project_file_changed(const QString& project_file) {
    emit projectFileChanged(project_file);
}

void FileTableService::start_poll_timer() {
    if (!poll_timer_.isActive()) poll_timer_.start();
}

void FileTableService::on_poll() {
    emit progressChanged();
    if (!progress().checking) poll_timer_.stop();
}

}  // namespace zun_app
