#include "app/text_view/background/background_scheduler.h"

#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define ZUN_HANDOVER_RELEASE(p) __tsan_release(p)
#define ZUN_HANDOVER_ACQUIRE(p) __tsan_acquire(p)
#else
#define ZUN_HANDOVER_RELEASE(p) ((void)(p))
#define ZUN_HANDOVER_ACQUIRE(p) ((void)(p))
#endif

namespace zun_app {

namespace {

// One started task on its way to a pool thread. The pool hands it over
// under its own lock, which a race detector cannot see inside the prebuilt
// Qt library; the two annotations state what that lock guarantees.
class TaskRunnable final : public QRunnable {
public:
    explicit TaskRunnable(std::function<void()> run) : run_(std::move(run)) { setAutoDelete(true); }
    void run() override {
        ZUN_HANDOVER_ACQUIRE(this);
        run_();
    }

private:
    std::function<void()> run_;
};

}  // namespace

int BackgroundScheduler::default_thread_count(int hardware_threads) {
    return std::clamp(hardware_threads - 1, 1, kMaxDefaultThreads);
}

BackgroundScheduler::BackgroundScheduler(QObject* parent)
    : BackgroundScheduler(default_thread_count(QThread::idealThreadCount()), parent) {}

BackgroundScheduler::BackgroundScheduler(int thread_count, QObject* parent)
    : QObject(parent),
      max_threads_(thread_count < 2 ? 1 : thread_count),
      prefetch_limit_(std::max(1, max_threads_ / 2)),
      pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(max_threads_);
    init_timer();
}

BackgroundScheduler::~BackgroundScheduler() {
    drain_all();
    // Finishing tasks touch the scheduler's state until they return to the
    // pool; wait for that before the members go.
    pool_->waitForDone();
}

void BackgroundScheduler::init_timer() {
    tick_timer_ = new QTimer(this);
    tick_timer_->setSingleShot(true);
    tick_timer_->setInterval(kTickIntervalMs);
    // A coarse timer may fire a few milliseconds early; the tick promises 30.
    tick_timer_->setTimerType(Qt::PreciseTimer);
    connect(tick_timer_, &QTimer::timeout, this, &BackgroundScheduler::tick);
}

uint64_t BackgroundScheduler::submit(TaskSpec spec) {
    std::lock_guard lock(mutex_);
    const uint64_t seq = ++last_seq_;
    // A task whose class already moved past its generation is dropped here,
    // which together with bump_generation keeps the queue free of stale work.
    if (spec.generation < state(spec.task_class).generation) return seq;
    const PriorityKey key{spec.band, spec.distance, seq};
    pending_.emplace(key, Pending{std::move(spec), seq});
    dispatch_locked();
    return seq;
}

void BackgroundScheduler::reprioritize(const std::function<PriorityKey(const TaskSpec&)>& key_of) {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    std::map<PriorityKey, Pending> rekeyed;
    for (auto& [old_key, pending] : pending_) {
        const PriorityKey fresh = key_of(pending.spec);
        pending.spec.band = fresh.band;
        pending.spec.distance = fresh.distance;
        rekeyed.emplace(PriorityKey{fresh.band, fresh.distance, pending.seq}, std::move(pending));
    }
    pending_ = std::move(rekeyed);
    dispatch_locked();
}

void BackgroundScheduler::bump_generation(TaskClass task_class, uint64_t generation) {
    std::lock_guard lock(mutex_);
    ClassState& cls = state(task_class);
    cls.generation = std::max(cls.generation, generation);
    if (cls.cancel) {
        cls.cancel->exchange(true);
        cls.cancel = std::make_shared<std::atomic<bool>>(false);
    }
    std::erase_if(pending_, [&](const auto& entry) {
        return entry.second.spec.task_class == task_class && entry.second.spec.generation < cls.generation;
    });
    dispatch_locked();
}

void BackgroundScheduler::drain_to_quiescent(TaskClass task_class) {
    std::unique_lock lock(mutex_);
    drain_locked(lock, task_class);
}

void BackgroundScheduler::drain_all() {
    std::unique_lock lock(mutex_);
    // Everything is cancelled and dropped before the first wait, so a task
    // that ends meanwhile cannot start queued work of a class not yet drained.
    for (ClassState& cls : classes_) {
        if (cls.cancel) cls.cancel->exchange(true);
    }
    pending_.clear();
    for (int c = 0; c < kTaskClassCount; ++c) drain_locked(lock, static_cast<TaskClass>(c));
}

void BackgroundScheduler::drain_locked(std::unique_lock<std::mutex>& lock, TaskClass task_class) {
    ClassState& cls = state(task_class);
    if (cls.cancel) cls.cancel->exchange(true);
    std::erase_if(pending_, [&](const auto& entry) { return entry.second.spec.task_class == task_class; });
    task_ended_.wait(lock, [&] { return cls.running == 0; });
    // Tasks started from now on must not see the old cancellation.
    cls.cancel = std::make_shared<std::atomic<bool>>(false);
}

void BackgroundScheduler::request_tick() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { tick_timer_->start(); }, Qt::QueuedConnection);
        return;
    }
    tick_timer_->start();
}

size_t BackgroundScheduler::pending_count() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

size_t BackgroundScheduler::pending_count(TaskClass task_class) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(pending_.begin(), pending_.end(), [&](const auto& entry) {
        return entry.second.spec.task_class == task_class;
    }));
}

int BackgroundScheduler::running_count() const {
    std::lock_guard lock(mutex_);
    return running_total_;
}

int BackgroundScheduler::running_count(TaskClass task_class) const {
    std::lock_guard lock(mutex_);
    return state(task_class).running;
}

uint64_t BackgroundScheduler::generation(TaskClass task_class) const {
    std::lock_guard lock(mutex_);
    return state(task_class).generation;
}

int BackgroundScheduler::peak_running() const {
    std::lock_guard lock(mutex_);
    return peak_running_;
}

void BackgroundScheduler::dispatch_locked() {
    while (running_total_ < max_threads_) {
        auto chosen = pending_.end();
        // Prefetch must not overtake nearer work that merely waits for the
        // exclusive slot.
        bool passed_nearer = false;
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            const TaskSpec& spec = it->second.spec;
            if (spec.exclusive && exclusive_running_) {
                if (spec.band < kPrefetchBand) passed_nearer = true;
                continue;
            }
            if (spec.band == kPrefetchBand && (running_prefetch_ >= prefetch_limit_ || passed_nearer)) continue;
            chosen = it;
            break;
        }
        if (chosen == pending_.end()) return;
        start_locked(chosen);
    }
}

void BackgroundScheduler::start_locked(std::map<PriorityKey, Pending>::iterator it) {
    TaskSpec spec = std::move(it->second.spec);
    pending_.erase(it);

    const TaskClass task_class = spec.task_class;
    const bool prefetch = spec.band == kPrefetchBand;
    const bool exclusive = spec.exclusive;
    ClassState& cls = state(task_class);
    ++running_total_;
    peak_running_ = std::max(peak_running_, running_total_);
    ++cls.running;
    if (prefetch) ++running_prefetch_;
    if (exclusive) exclusive_running_ = true;
    if (!cls.cancel) cls.cancel = std::make_shared<std::atomic<bool>>(false);

    auto* runnable = new TaskRunnable(
        [this, body = std::move(spec.body), flag = cls.cancel, task_class, prefetch, exclusive]() mutable {
            try {
                if (body) body(flag);
            } catch (...) {
                // A failing body is treated as finished; its request simply
                // produces no result.
            }
            // Release what the body captured (copied texts, jobs) before the
            // next task is dispatched.
            body = nullptr;
            finish(task_class, prefetch, exclusive);
        });
    ZUN_HANDOVER_RELEASE(runnable);
    pool_->start(runnable);
}

void BackgroundScheduler::finish(TaskClass task_class, bool prefetch, bool exclusive) {
    std::lock_guard lock(mutex_);
    --running_total_;
    --state(task_class).running;
    if (prefetch) --running_prefetch_;
    if (exclusive) exclusive_running_ = false;
    task_ended_.notify_all();
    dispatch_locked();
}

}  // namespace zun_app
