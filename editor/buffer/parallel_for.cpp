#include "editor/buffer/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace editor {

size_t bulk_thread_count() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8); }

void parallel_for(size_t count, size_t threads, const std::function<void(size_t)>& body) {
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) body(i);
    };
    std::vector<std::thread> helpers;
    const size_t wanted = std::min(threads, count);
    for (size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(take);
        } catch (const std::system_error&) {
            break;  // fewer helpers; the others take the rest
        }
    }
    take();
    for (std::thread& h : helpers) h.join();
}

}  // namespace editor
