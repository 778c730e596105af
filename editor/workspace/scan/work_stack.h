// A stack of jobs that several threads drain together, each job free to push
// more: the one protocol under every parallel folder walk of the engine (the
// scan, the watcher's watches, find in files over a folder). Jobs are taken
// last in, first out, so a walk goes deep before it goes wide and keeps few
// folders open at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace editor::detail {

// Runs `handle(worker, job, made)` for every job, on `threads` threads (the
// calling one among them, as worker 0; fewer when no more can be started).
// `made` collects the jobs a job gives rise to. The drain ends when no job is
// left or in hand, when a handler answers false, or when `cancel` (may be
// null) is raised; a job in hand is finished either way. The handler must
// not throw. Returns the number of threads that ran.
template <class Job, class Handle>
uint32_t drain_work_stack(std::vector<Job> first, uint32_t threads, const std::atomic<bool>* cancel,
                          Handle handle) {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Job> stack = std::move(first);
    uint64_t pending = stack.size();  // jobs queued or in hand
    bool stopped = false;

    const auto work = [&](uint32_t worker) {
        std::vector<Job> made;
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                for (;;) {
                    if (stopped || (cancel != nullptr && cancel->load(std::memory_order_relaxed))) return;
                    if (!stack.empty()) break;
                    if (pending == 0) return;
                    // Timed, so that a raised cancel flag is seen without a notification.
                    wake.wait_for(lock, std::chrono::milliseconds(50));
                }
                job = std::move(stack.back());
                stack.pop_back();
            }
            made.clear();
            const bool go_on = handle(worker, job, made);
            bool everyone = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!go_on) stopped = true;
                for (Job& j : made) stack.push_back(std::move(j));
                pending = pending + made.size() - 1;
                everyone = pending == 0 || stopped;
            }
            if (everyone) {
                wake.notify_all();
            } else {
                for (size_t k = 0; k < made.size(); ++k) wake.notify_one();
            }
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(threads > 1 ? threads - 1 : 0);
    for (uint32_t k = 1; k < threads; ++k) {
        try {
            helpers.emplace_back(work, k);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the walk goes on with those it has
        }
    }
    work(0);
    for (std::thread& t : helpers) t.join();
    return static_cast<uint32_t>(helpers.size() + 1);
}

}  // namespace editor::detail
