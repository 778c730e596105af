// Replaces the global operator new of the test program that includes it (one
// file per program) with one that counts allocations and notes the largest
// while an AllocationTracker is alive: a test shows that a path allocates
// nothing, or that a hostile count is refused before anything is sized by it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace test_support::detail {
inline std::atomic<bool> g_tracking{false};
inline std::atomic<size_t> g_count{0};
inline std::atomic<size_t> g_largest{0};

inline void* tracked_alloc(size_t size) {
    if (g_tracking.load(std::memory_order_relaxed)) {
        g_count.fetch_add(1, std::memory_order_relaxed);
        size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace test_support::detail

void* operator new(size_t size) { return test_support::detail::tracked_alloc(size); }
void* operator new[](size_t size) { return test_support::detail::tracked_alloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace test_support {

class AllocationTracker {
public:
    AllocationTracker() {
        detail::g_count = 0;
        detail::g_largest = 0;
        detail::g_tracking = true;
    }
    ~AllocationTracker() { detail::g_tracking = false; }
    AllocationTracker(const AllocationTracker&) = delete;
    AllocationTracker& operator=(const AllocationTracker&) = delete;

    size_t count() const { return detail::g_count.load(); }
    size_t largest() const { return detail::g_largest.load(); }
};

}  // namespace test_support
