// The directory watcher over a real source tree ($ZUN_BENCH_CORPUS, the Linux
// tree that scripts/bench prepares): starting it (one watch per folder), how
// soon the first change after a quiet spell arrives, and how often a steady
// stream of changes is delivered. Changes are made in a scratch folder of
// the bench data folder, so the tree itself is never touched.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/watch/dir_watcher.h"
#include "tests/support/inotify_watches.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::median;

struct Deliveries {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Clock::time_point> times;

    editor::DirWatcher::Callback callback() {
        return [this](editor::DirWatcher::Batch) {
            std::lock_guard<std::mutex> lock(mutex);
            times.push_back(Clock::now());
            arrived.notify_all();
        };
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size();
    }
};

}  // namespace

int main() {
    const auto everything = std::make_shared<const editor::RootRules>();
    std::string error;
    const char* corpus = std::getenv("ZUN_BENCH_CORPUS");
    if (corpus != nullptr && *corpus != '\0' && fs::is_directory(corpus)) {
        std::vector<double> times;
        size_t watches = 0;
        for (int run = 0; run < 4; ++run) {  // the first run warms the folder cache
            bench::Stopwatch watch;
            auto w = editor::DirWatcher::start(corpus, everything, [](editor::DirWatcher::Batch) {}, &error);
            const double ms = watch.ms();
            if (!w) {
                std::fprintf(stderr, "dir_watcher_bench: %s\n", error.c_str());
                return 1;
            }
            watches = inotify_watches_held();
            if (run > 0) times.push_back(ms);
        }
        bench::figure("watcher_start_ms", median(times), "ms");
        bench::figure("watcher_start_watches", static_cast<double>(watches), "watches");
    } else {
        std::fprintf(stderr, "dir_watcher_bench: no corpus folder (set ZUN_BENCH_CORPUS)\n");
    }

    const fs::path scratch = bench::data_dir() / "watcher-scratch";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    Deliveries deliveries;
    auto w = editor::DirWatcher::start(scratch, everything, deliveries.callback(), &error);
    if (!w) {
        std::fprintf(stderr, "dir_watcher_bench: %s\n", error.c_str());
        return 1;
    }

    std::vector<double> latencies;
    for (int run = 0; run < 9; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a quiet spell
        const size_t before = deliveries.count();
        const Clock::time_point made = Clock::now();
        std::ofstream(scratch / ("quiet-" + std::to_string(run))) << run;
        std::unique_lock<std::mutex> lock(deliveries.mutex);
        deliveries.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return deliveries.times.size() > before; });
        if (deliveries.times.size() > before) {
            latencies.push_back(std::chrono::duration<double, std::milli>(deliveries.times[before] - made).count());
        }
    }
    bench::figure("first_event_after_quiet_ms", latencies.empty() ? -1 : median(latencies), "ms");

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const size_t before = deliveries.count();
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    {
        std::ofstream out(scratch / "stream.log");
        while (Clock::now() < end) {
            out << "line\n";
            out.flush();
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    std::vector<Clock::time_point> burst;
    {
        std::lock_guard<std::mutex> lock(deliveries.mutex);
        burst.assign(deliveries.times.begin() + static_cast<std::ptrdiff_t>(before), deliveries.times.end());
    }
    double shortest = -1;
    for (size_t k = 1; k < burst.size(); ++k) {
        const double gap = std::chrono::duration<double, std::milli>(burst[k] - burst[k - 1]).count();
        if (shortest < 0 || gap < shortest) shortest = gap;
    }
    bench::figure("burst_deliveries_in_3s", static_cast<double>(burst.size()), "batches");
    bench::figure("burst_shortest_gap_ms", shortest, "ms");
    w.reset();
    fs::remove_all(scratch);
    return 0;
}
