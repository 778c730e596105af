// The plug-in call guard: the cost of an uncontended turn, and how soon a
// background caller waiting on a busy plug-in notices its cancellation.
// Links: zun_app_plugin_host
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "app/plugin_host/plugin_call_guard.h"
#include "bench_support.h"

namespace {

using namespace std::chrono_literals;

double uncontended_turn_us(const editor::LoadedPlugin& plugin) {
    constexpr int kTurns = 1'000'000;
    bench::Stopwatch watch;
    for (int i = 0; i < kTurns; ++i) {
        zun_app::PluginCallGuard guard(plugin, zun_app::PluginCaller::Gui);
        if (!guard) return -1;
    }
    return watch.us() / kTurns;
}

// Milliseconds from the predicate turning true to the waiting constructor
// returning, for `runs` cancellations at random points of the re-check cycle.
std::vector<double> cancel_latencies_ms(const editor::LoadedPlugin& plugin, int runs) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> phase_us(0, 30'000);
    std::vector<double> latencies;
    zun_app::PluginCallGuard holder(plugin, zun_app::PluginCaller::Gui);
    for (int run = 0; run < runs; ++run) {
        std::atomic<bool> cancel{false};
        std::atomic<bool> waiting{false};
        std::chrono::steady_clock::time_point returned;
        std::thread waiter([&] {
            zun_app::PluginCallGuard guard(plugin, [&] {
                waiting = true;
                return cancel.load();
            });
            returned = std::chrono::steady_clock::now();
        });
        while (!waiting) std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(std::chrono::microseconds(phase_us(random)));
        auto cancelled_at = std::chrono::steady_clock::now();
        cancel = true;
        waiter.join();
        latencies.push_back(std::chrono::duration<double, std::milli>(returned - cancelled_at).count());
    }
    return latencies;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main() {
    EditorPluginInfo info{};
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = "org.zun.bench.guard";
    editor::LoadedPlugin plugin;
    plugin.info = &info;

    bench::figure("plugin_guard_uncontended_take_give", uncontended_turn_us(plugin), "us");

    std::vector<double> latencies = cancel_latencies_ms(plugin, 100);
    bench::figure("plugin_guard_cancel_latency_p50", percentile(latencies, 0.50), "ms");
    bench::figure("plugin_guard_cancel_latency_p99", percentile(latencies, 0.99), "ms");
    bench::figure("plugin_guard_cancel_latency_max", percentile(latencies, 1.0), "ms");
    return 0;
}
