#include "app/text_view/background/background_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gate.h"

namespace zun_app {
namespace {

using Spec = BackgroundScheduler::TaskSpec;

// Waits (without the event loop) until `done` holds; false after 10 s.
template <class F>
bool wait_until(F done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

using zun_test::Gate;

// The order in which bodies started, by the names the test gave them.
class StartLog {
public:
    void add(int name) {
        std::lock_guard lock(mutex_);
        names_.push_back(name);
    }
    std::vector<int> names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }
    size_t size() const { return names().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<int> names_;
};

Spec task(TaskClass cls, int32_t band, int32_t distance, std::function<void(const CancelFlag&)> body) {
    Spec spec;
    spec.task_class = cls;
    spec.band = band;
    spec.distance = distance;
    spec.body = std::move(body);
    return spec;
}

Spec logged(StartLog& log, int name, int32_t band = 0, int32_t distance = 0, TaskClass cls = TaskClass::Layout) {
    return task(cls, band, distance, [&log, name](const CancelFlag&) { log.add(name); });
}

Spec gated(Gate& gate, TaskClass cls = TaskClass::LongLine, int32_t band = 0) {
    return task(cls, band, 0, [&gate](const CancelFlag&) { gate.wait(); });
}

TEST(BackgroundScheduler, ThreadCountsAndPrefetchLimit) {
    struct Case {
        int hardware;
        int threads;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{4, 3}, Case{9, 8}, Case{12, 8}, Case{64, 8}}) {
        EXPECT_EQ(BackgroundScheduler::default_thread_count(c.hardware), c.threads) << c.hardware;
    }
    struct Explicit {
        int requested;
        int threads;
        int prefetch;
    };
    for (const Explicit& c : {Explicit{0, 1, 1}, Explicit{-3, 1, 1}, Explicit{1, 1, 1}, Explicit{3, 3, 1},
                              Explicit{8, 8, 4}, Explicit{12, 12, 6}}) {
        BackgroundScheduler scheduler(c.requested);
        EXPECT_EQ(scheduler.max_threads(), c.threads) << c.requested;
        EXPECT_EQ(scheduler.prefetch_limit(), c.prefetch) << c.requested;
    }
    BackgroundScheduler by_hardware;
    EXPECT_EQ(by_hardware.max_threads(), BackgroundScheduler::default_thread_count(QThread::idealThreadCount()));
}

TEST(BackgroundScheduler, RunsByKeyThenSubmissionOrder) {
    BackgroundScheduler scheduler(1);
    Gate gate;
    StartLog log;
    EXPECT_EQ(scheduler.submit(gated(gate)), 1u);  // occupies the only thread
    scheduler.submit(logged(log, 1, 1000, 5));
    scheduler.submit(logged(log, 2, 0, 7));
    scheduler.submit(logged(log, 3, 1000, 5));
    scheduler.submit(logged(log, 4, 0, 7));
    scheduler.submit(logged(log, 5, 0, 2));
    const uint64_t last = scheduler.submit(logged(log, 6, 3000, 0));
    EXPECT_EQ(last, 7u);
    EXPECT_EQ(scheduler.pending_count(), 6u);
    gate.open();
    ASSERT_TRUE(wait_until([&] { return log.size() == 6; }));
    EXPECT_EQ(log.names(), (std::vector<int>{5, 2, 4, 1, 3, 6}));
}

TEST(BackgroundScheduler, ReprioritizeRekeysPendingTasks) {
    BackgroundScheduler scheduler(1);
    int calls = 0;
    const auto by_line = [&](const Spec& spec) {
        ++calls;
        // Far from line 50 runs last.
        const int64_t d = spec.line > 50 ? spec.line - 50 : 50 - spec.line;
        return PriorityKey{0, static_cast<int32_t>(d), 0};
    };
    scheduler.reprioritize(by_line);
    EXPECT_EQ(calls, 0) << "an empty queue is not re-keyed";

    Gate gate;
    StartLog log;
    scheduler.submit(gated(gate));
    for (int line : {10, 48, 90, 51, 50}) {
        Spec spec = logged(log, line, 0, line);  // submitted nearest the top first
        spec.line = line;
        scheduler.submit(std::move(spec));
    }
    scheduler.reprioritize(by_line);
    EXPECT_EQ(calls, 5);
    gate.open();
    ASSERT_TRUE(wait_until([&] { return log.size() == 5; }));
    EXPECT_EQ(log.names(), (std::vector<int>{50, 51, 48, 10, 90}));
}

TEST(BackgroundScheduler, PrefetchHeldToItsLimitWhileOtherBandsStart) {
    BackgroundScheduler scheduler(3);
    ASSERT_EQ(scheduler.prefetch_limit(), 1);
    Gate prefetch_gate;
    for (int i = 0; i < 3; ++i) scheduler.submit(gated(prefetch_gate, TaskClass::RowCount, kPrefetchBand));
    // Starting happens inside submit, so the counts are settled here.
    EXPECT_EQ(scheduler.running_count(), 1);
    EXPECT_EQ(scheduler.pending_count(), 2u);

    Gate far_gate;
    scheduler.submit(gated(far_gate, TaskClass::RowCount, 3000));
    EXPECT_EQ(scheduler.running_count(), 2) << "a far task behind waiting prefetch starts at once";
    EXPECT_EQ(scheduler.pending_count(), 2u);

    far_gate.open();
    prefetch_gate.open();
    ASSERT_TRUE(wait_until([&] { return scheduler.running_count() == 0 && scheduler.pending_count() == 0; }));
}

TEST(BackgroundScheduler, ExclusiveSlotAndPrefetchBehindIt) {
    BackgroundScheduler scheduler(3);
    Gate first_gate;
    StartLog log;
    Spec first = task(TaskClass::Syntax, 0, 0, [&](const CancelFlag&) {
        log.add(1);
        first_gate.wait();
    });
    first.exclusive = true;
    scheduler.submit(std::move(first));

    Spec second = logged(log, 2, 0, 0, TaskClass::Syntax);
    second.exclusive = true;
    scheduler.submit(std::move(second));
    EXPECT_EQ(scheduler.running_count(), 1) << "a second exclusive task waits although threads are idle";

    Gate near_gate;
    scheduler.submit(gated(near_gate, TaskClass::Layout, 1000));
    EXPECT_EQ(scheduler.running_count(), 2) << "non-exclusive work behind it still starts";

    scheduler.submit(logged(log, 3, kPrefetchBand, 0, TaskClass::RowCount));
    EXPECT_EQ(scheduler.running_count(), 2) << "prefetch does not overtake the waiting band-0 task";
    EXPECT_EQ(scheduler.pending_count(), 2u);

    first_gate.open();
    ASSERT_TRUE(wait_until([&] { return log.size() == 3; }));
    EXPECT_EQ(log.names().front(), 1);
    near_gate.open();
    ASSERT_TRUE(wait_until([&] { return scheduler.running_count() == 0; }));
}

TEST(BackgroundScheduler, BumpGenerationDropsOlderWorkAndCancelsRunningWork) {
    BackgroundScheduler scheduler(2);
    // A running syntax task holding the flag of its time.
    std::atomic<bool> saw_cancel{false};
    std::atomic<bool> running{false};
    Spec watcher = task(TaskClass::Syntax, 0, 0, [&](const CancelFlag& cancel) {
        running = true;
        while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        saw_cancel = true;
    });
    watcher.generation = 3;
    scheduler.submit(std::move(watcher));
    ASSERT_TRUE(wait_until([&] { return running.load(); }));

    // Hold the other thread so the rest stays queued.
    Gate gate;
    scheduler.submit(gated(gate));
    StartLog log;
    const uint64_t generations[] = {0, 3, 6, 7, 8, std::numeric_limits<uint64_t>::max()};
    for (uint64_t g : generations) {
        Spec spec = logged(log, static_cast<int>(g % 1000), 0, 0, TaskClass::Syntax);
        spec.generation = g;
        scheduler.submit(std::move(spec));
    }
    scheduler.submit(logged(log, 500, 0, 0, TaskClass::Layout));  // another class, generation 0

    scheduler.bump_generation(TaskClass::Syntax, 7);
    EXPECT_EQ(scheduler.generation(TaskClass::Syntax), 7u);
    ASSERT_TRUE(wait_until([&] { return saw_cancel.load(); }));
    scheduler.bump_generation(TaskClass::Syntax, 5);
    EXPECT_EQ(scheduler.generation(TaskClass::Syntax), 7u) << "a generation never goes back";

    // Submitted after the bump with an old generation: dropped unqueued.
    Spec stale = logged(log, 66, 0, 0, TaskClass::Syntax);
    stale.generation = 6;
    scheduler.submit(std::move(stale));

    // Tasks of the new generation get a fresh flag.
    std::atomic<int> flag_state{-1};
    Spec fresh = task(TaskClass::Syntax, 0, 0, [&](const CancelFlag& cancel) { flag_state = cancel->load() ? 1 : 0; });
    fresh.generation = 9;
    scheduler.submit(std::move(fresh));

    gate.open();
    ASSERT_TRUE(wait_until([&] { return log.size() == 4 && flag_state.load() >= 0; }));
    std::vector<int> ran = log.names();
    std::sort(ran.begin(), ran.end());
    const int max_name = static_cast<int>(std::numeric_limits<uint64_t>::max() % 1000);
    std::vector<int> expected{7, 8, max_name, 500};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(flag_state.load(), 0);
}

TEST(BackgroundScheduler, DrainWaitsForTheClassAndLeavesOthersAlone) {
    BackgroundScheduler scheduler(3);
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    scheduler.submit(task(TaskClass::RowCount, 0, 0, [&](const CancelFlag& cancel) {
        started = true;
        while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Slow to return after seeing the flag: drain must still wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        returned = true;
    }));
    Gate other_gate;
    scheduler.submit(gated(other_gate, TaskClass::Layout));
    Gate blocker_gate;
    scheduler.submit(gated(blocker_gate, TaskClass::LongLine));
    // All three threads busy: these stay queued.
    StartLog log;
    scheduler.submit(logged(log, 1, 0, 0, TaskClass::RowCount));
    scheduler.submit(logged(log, 2, 0, 0, TaskClass::Layout));
    ASSERT_TRUE(wait_until([&] { return started.load(); }));

    scheduler.drain_to_quiescent(TaskClass::RowCount);
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(scheduler.running_count(TaskClass::RowCount), 0);
    // The gated layout task still runs; the queued one stays (it may have
    // started on the freed thread meanwhile).
    EXPECT_GE(scheduler.running_count(TaskClass::Layout), 1);

    // A row-count task started after the drain sees a fresh flag.
    std::atomic<int> flag_state{-1};
    blocker_gate.open();
    scheduler.submit(task(TaskClass::RowCount, 0, 0, [&](const CancelFlag& cancel) { flag_state = cancel->load() ? 1 : 0; }));
    other_gate.open();
    ASSERT_TRUE(wait_until([&] { return flag_state.load() >= 0 && log.size() == 1; }));
    EXPECT_EQ(flag_state.load(), 0);
    EXPECT_EQ(log.names(), std::vector<int>{2});
}

TEST(BackgroundScheduler, ThrowingBodyReleasesItsCounters) {
    BackgroundScheduler scheduler(1);
    Spec thrower = task(TaskClass::Syntax, 0, 0, [](const CancelFlag&) { throw std::runtime_error("boom"); });
    thrower.exclusive = true;
    scheduler.submit(std::move(thrower));
    scheduler.submit(task(TaskClass::Layout, kPrefetchBand, 0, [](const CancelFlag&) { throw 42; }));
    StartLog log;
    Spec after = logged(log, 1, 0, 0, TaskClass::Syntax);
    after.exclusive = true;
    scheduler.submit(std::move(after));
    scheduler.submit(logged(log, 2, kPrefetchBand));
    ASSERT_TRUE(wait_until([&] { return log.size() == 2; }));
    ASSERT_TRUE(wait_until([&] { return scheduler.running_count() == 0; }));
    EXPECT_EQ(scheduler.running_count(TaskClass::Syntax), 0);
    EXPECT_EQ(scheduler.running_count(TaskClass::Layout), 0);
    // The exclusive slot and the prefetch slot are free again.
    Spec exclusive = logged(log, 3, kPrefetchBand, 0, TaskClass::Syntax);
    exclusive.exclusive = true;
    scheduler.submit(std::move(exclusive));
    ASSERT_TRUE(wait_until([&] { return log.size() == 3; }));
}

TEST(BackgroundScheduler, DestructionDrainsEveryClass) {
    StartLog log;
    std::atomic<int> returned{0};
    {
        BackgroundScheduler scheduler(2);
        for (TaskClass cls : {TaskClass::LineIndex, TaskClass::Syntax}) {
            scheduler.submit(task(cls, 0, 0, [&](const CancelFlag& cancel) {
                while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++returned;
            }));
        }
        for (int i = 0; i < 10; ++i) scheduler.submit(logged(log, i, 0, 0, static_cast<TaskClass>(i % kTaskClassCount)));
        ASSERT_TRUE(wait_until([&] { return scheduler.running_count() == 2; }));
    }
    EXPECT_EQ(returned.load(), 2);
    EXPECT_EQ(log.size(), 0u);
}

TEST(BackgroundScheduler, NeverRunsMoreThanMaxThreadsBodies) {
    BackgroundScheduler scheduler(4);
    std::atomic<int> now{0};
    std::atomic<int> peak{0};
    std::atomic<int> done{0};
    constexpr int kTasks = 200;
    for (int i = 0; i < kTasks; ++i) {
        Spec spec = task(static_cast<TaskClass>(i % 4), (i % 4) * 1000, i % 7, [&](const CancelFlag&) {
            const int running = ++now;
            int seen = peak.load();
            while (running > seen && !peak.compare_exchange_weak(seen, running)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --now;
            ++done;
        });
        spec.exclusive = i % 11 == 0;
        scheduler.submit(std::move(spec));
        if (i % 50 == 0) scheduler.reprioritize([](const Spec& s) { return PriorityKey{s.band, -s.distance, 0}; });
    }
    ASSERT_TRUE(wait_until([&] { return done.load() == kTasks; }));
    EXPECT_LE(peak.load(), 4);
    EXPECT_GE(peak.load(), 2);
    EXPECT_LE(scheduler.peak_running(), 4);
}

TEST(BackgroundScheduler, TickBurstGivesOneTickAfterTheLast) {
    BackgroundScheduler scheduler(1);
    int ticks = 0;
    QElapsedTimer clock;
    qint64 tick_at = -1;
    QObject::connect(&scheduler, &BackgroundScheduler::tick, [&] {
        ++ticks;
        tick_at = clock.elapsed();
    });
    clock.start();
    qint64 last_request = 0;
    qint64 widest_gap = 0;
    for (int i = 0; i < 10; ++i) {
        const qint64 now = clock.elapsed();
        if (i > 0) widest_gap = std::max(widest_gap, now - last_request);
        last_request = now;
        scheduler.request_tick();
        const qint64 until = clock.elapsed() + 5;
        while (clock.elapsed() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    while (clock.elapsed() < last_request + 120) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (widest_gap >= BackgroundScheduler::kTickIntervalMs) GTEST_SKIP() << "the machine stalled for " << widest_gap << " ms";
    EXPECT_EQ(ticks, 1);
    EXPECT_GE(tick_at - last_request, BackgroundScheduler::kTickIntervalMs);

    // A request from a pool thread is carried over to the scheduler's thread.
    std::thread([&] { scheduler.request_tick(); }).join();
    const qint64 until = clock.elapsed() + 200;
    while (ticks < 2 && clock.elapsed() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace zun_app
