// One call at a time on a shared object, where a waiter may give up: the
// turn of a syntax highlighter, whose plug-in must never see one state on two
// threads, while a waiting task still answers its cancel flag.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zun_app {

class CallTurn {
public:
    // Waits for the turn, asking `give_up` at least every `interval`; false
    // (and no turn) once it says so.
    template <typename GiveUp>
    bool acquire(GiveUp&& give_up, std::chrono::milliseconds interval) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (busy_) {
            if (give_up()) return false;
            free_.wait_for(lock, interval);
        }
        busy_ = true;
        return true;
    }
    // Waits for the turn as long as it takes.
    void acquire() {
        std::unique_lock<std::mutex> lock(mutex_);
        free_.wait(lock, [this] { return !busy_; });
        busy_ = true;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        free_.notify_one();
    }

    // Holds a taken turn until it goes.
    class Held {
    public:
        explicit Held(CallTurn* turn) : turn_(turn) {}
        ~Held() {
            if (turn_ != nullptr) turn_->release();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        CallTurn* turn_;
    };

private:
    std::mutex mutex_;
    std::condition_variable free_;
    bool busy_ = false;
};

}  // namespace zun_app
