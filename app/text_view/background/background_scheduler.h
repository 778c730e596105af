// The background work of one editor: a private thread pool and a queue of
// pending tasks ordered by a priority key that the text view recomputes from
// the viewport, so that work nearest the visible rows runs first and stale
// work is dropped before it starts or cancelled while it runs.
//
// Producers (on the GUI thread) submit tasks of five classes; each class has
// a generation (tasks of older generations are dropped unstarted) and a
// cancel flag that its running bodies poll. Bodies run on pool threads, work
// on copies and snapshots only, and report through queued signals.
#pragma once

#include <QObject>

#include <atomic>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QThreadPool;
class QTimer;

namespace zun_app {

enum class TaskClass : uint8_t {
    LineIndex = 0,  // the line index of a mapped file
    RowCount = 1,   // wrapped row counts of runs of lines
    Layout = 2,     // paragraph layouts
    Syntax = 3,     // tokenizing and structure jobs of the syntax worker
    LongLine = 4,   // passes over very long lines
};

inline constexpr int kTaskClassCount = 5;

// Compared lexicographically, smaller first.
struct PriorityKey {
    int32_t band = 0;
    int32_t distance = 0;
    uint64_t seq = 0;

    friend auto operator<=>(const PriorityKey&, const PriorityKey&) = default;
};

// The bands the text view uses; band 2000 is the prefetch band that the
// scheduler holds to half its threads.
inline constexpr int32_t kPrefetchBand = 2000;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class BackgroundScheduler : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxDefaultThreads = 8;
    static constexpr int kTickIntervalMs = 30;

    struct TaskSpec {
        TaskClass task_class = TaskClass::LineIndex;
        int32_t band = 0;
        int32_t distance = 0;
        // Dropped unstarted once the class's generation has moved past it; 0
        // for producers without generations, the maximum to never drop.
        uint64_t generation = 0;
        bool exclusive = false;  // at most one exclusive task runs at a time
        int64_t line = 0;        // the document line the task concerns
        // Runs on a pool thread; must return soon after the flag turns true.
        std::function<void(const CancelFlag&)> body;
    };

    struct Pending {
        TaskSpec spec;
        uint64_t seq = 0;
    };

    // clamp(hardware threads - 1, 1, 8) threads.
    explicit BackgroundScheduler(QObject* parent = nullptr);
    // `thread_count` threads, or 1 when it is below 2.
    explicit BackgroundScheduler(int thread_count, QObject* parent = nullptr);
    // Drains every class; no task outlives the scheduler.
    ~BackgroundScheduler() override;

    BackgroundScheduler(const BackgroundScheduler&) = delete;
    BackgroundScheduler& operator=(const BackgroundScheduler&) = delete;

    // The default thread count for a machine with `hardware_threads`.
    static int default_thread_count(int hardware_threads);

    // Queues the task and starts what may start; gives the task's sequence
    // number (the first task gets 1).
    uint64_t submit(TaskSpec spec);
    // Gives every pending task the band and distance that `key_of` computes
    // from its spec (its sequence number stays), then dispatches. Nothing at
    // all happens with an empty queue.
    void reprioritize(const std::function<PriorityKey(const TaskSpec&)>& key_of);
    // Moves the class to `generation` (never backwards): its running tasks
    // see their cancel flag set, its older pending tasks are dropped.
    void bump_generation(TaskClass task_class, uint64_t generation);
    // Cancels and drops all of the class's work and blocks until none of it
    // runs. No dispatch follows.
    void drain_to_quiescent(TaskClass task_class);
    // Cancels and drops the work of every class, then waits for classes 0
    // to 4 in order until none of it runs.
    void drain_all();
    // (Re)starts the 30 ms single-shot timer: a burst of requests gives one
    // `tick`, 30 ms after the last. Callable from any thread.
    void request_tick();

    int max_threads() const { return max_threads_; }
    int prefetch_limit() const { return prefetch_limit_; }

    // Snapshots of the state, for tests and figures.
    size_t pending_count() const;
    size_t pending_count(TaskClass task_class) const;
    int running_count() const;
    int running_count(TaskClass task_class) const;
    uint64_t generation(TaskClass task_class) const;
    // The most tasks that were ever running at once.
    int peak_running() const;

signals:
    // On the scheduler's thread, at the tick timer's expiry.
    void tick();

private:
    struct ClassState {
        int running = 0;
        uint64_t generation = 0;
        CancelFlag cancel;  // created on first use
    };

    void init_timer();
    void dispatch_locked();
    void start_locked(std::map<PriorityKey, Pending>::iterator it);
    void finish(TaskClass task_class, bool prefetch, bool exclusive);
    void drain_locked(std::unique_lock<std::mutex>& lock, TaskClass task_class);
    ClassState& state(TaskClass task_class) { return classes_[static_cast<size_t>(task_class)]; }
    const ClassState& state(TaskClass task_class) const { return classes_[static_cast<size_t>(task_class)]; }

    int max_threads_ = 1;
    int prefetch_limit_ = 1;
    std::unique_ptr<QThreadPool> pool_;
    QTimer* tick_timer_ = nullptr;

    mutable std::mutex mutex_;
    std::condition_variable task_ended_;
    std::map<PriorityKey, Pending> pending_;
    ClassState classes_[kTaskClassCount];
    int running_total_ = 0;
    int peak_running_ = 0;
    int running_prefetch_ = 0;
    bool exclusive_running_ = false;
    uint64_t last_seq_ = 0;
};

}  // namespace zun_app
