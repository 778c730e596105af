// A one-shot latch the base-fingerprint job opens when it ends, so that a
// caller can wait for the job itself up to a deadline without polling.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zun_app {

class BaseJobLatch {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // True when the latch opened before `deadline`.
    bool wait_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return opened_.wait_until(lock, deadline, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace zun_app
