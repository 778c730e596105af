// Test-only access to the file table service's insides: feeding a change
// batch as a root's watcher would, letting the worker settle after the test
// moved its clock, and reading the save timer. Tests and benchmarks only.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "app/projects/services/file_table_service.h"

namespace zun_app {

struct FileTableServiceProbe {
    // Hands `batch` to the root's change handling under its current life.
    static void deliver(FileTableService& service, const QString& root, editor::DirWatcher::Batch batch) {
        uint64_t generation = 0;
        {
            std::lock_guard lock(service.mutex_);
            const auto* state = service.find_locked(root);
            if (state == nullptr) return;
            generation = state->generation;
        }
        service.on_changes(root, generation, std::move(batch));
    }

    // Wakes the worker and waits until it has looked at the clock again and
    // sleeps with nothing queued or running; false after `limit`.
    static bool settle(FileTableService& service, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        uint64_t before = 0;
        {
            std::lock_guard lock(service.mutex_);
            if (!service.worker_started_) return true;
            before = service.worker_passes_;
            service.wake_.notify_all();
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(service.mutex_);
                if (service.worker_passes_ > before && service.worker_waiting_ && service.queue_.empty() &&
                    service.current_root_.isEmpty()) {
                    return true;
                }
                if (service.worker_waiting_) service.wake_.notify_all();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    static bool save_timer_active(const FileTableService& service) { return service.save_timer_.isActive(); }
    static int save_timer_interval(const FileTableService& service) { return service.save_timer_.interval(); }
    static int64_t save_first_armed(const FileTableService& service) { return service.save_first_armed_; }
    // What the save timer's timeout does, at once.
    static void time_out_save_timer(FileTableService& service) {
        service.save_timer_.stop();
        service.save_learned_now();
    }
    static bool stopping(FileTableService& service) {
        std::lock_guard lock(service.mutex_);
        return service.stopping_;
    }
    // Whether the root owes its table to disk.
    static bool owes_save(FileTableService& service, const QString& root) {
        std::lock_guard lock(service.mutex_);
        const auto* state = service.find_locked(root);
        return state != nullptr && FileTableService::save_due(*state);
    }
};

}  // namespace zun_app
