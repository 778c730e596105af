#include "editor/workspace/search/search_stats.h"

#include <chrono>

namespace editor::detail {

uint64_t steady_ns() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void count_open(FileSearchStats* stats, bool ok, uint64_t ns) {
    if (stats == nullptr) return;
    (ok ? stats->opened : stats->open_failed).fetch_add(1, std::memory_order_relaxed);
    stats->open_ns.fetch_add(ns, std::memory_order_relaxed);
    const int bucket = ns < 100'000 ? 0 : ns < 1'000'000 ? 1 : ns < 10'000'000 ? 2 : ns < 100'000'000 ? 3 : 4;
    stats->open_latency[bucket].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace editor::detail
