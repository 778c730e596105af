#include "app/projects/panels/listing_threads.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

namespace zun_app {

struct ListingThreads::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int max_threads = 1;
    int threads = 0;
    int idle = 0;
    bool closed = false;
};

namespace {

void run_jobs(std::shared_ptr<ListingThreads::State> state);

}  // namespace

ListingThreads::ListingThreads(int max_threads) : state_(std::make_shared<State>()) {
    state_->max_threads = max_threads < 1 ? 1 : max_threads;
}

ListingThreads::~ListingThreads() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        dropped.swap(state_->jobs);
    }
    state_->wake.notify_all();
}

void ListingThreads::post(std::function<void()> job) {
    bool start = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed) return;
        state_->jobs.push_back(std::move(job));
        if (state_->idle == 0 && state_->threads < state_->max_threads) {
            ++state_->threads;
            start = true;
        }
    }
    if (start) {
        std::thread(run_jobs, state_).detach();
    } else {
        state_->wake.notify_one();
    }
}

namespace {

void run_jobs(std::shared_ptr<ListingThreads::State> state) {
    ::pthread_setname_np(::pthread_self(), "zun-folders");
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        state->wake.wait(lock, [&] { return state->closed || !state->jobs.empty(); });
        --state->idle;
        if (state->jobs.empty()) break;  // closed
        std::function<void()> job = std::move(state->jobs.front());
        state->jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // what the job holds goes before the next one starts
        lock.lock();
    }
    --state->threads;
}

}  // namespace

void GuiMailbox::post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (receiver_ != nullptr) QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
}

void GuiMailbox::close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

}  // namespace zun_app
