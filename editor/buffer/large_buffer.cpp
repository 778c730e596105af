#include "editor/buffer/large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "editor/buffer/parallel_for.h"

namespace editor {

namespace {

// Whole units of `unit` bytes inside the buffer's allocation: [first, last).
std::pair<uintptr_t, uintptr_t> inner_units(const std::string& out, uintptr_t unit) {
    const auto begin = reinterpret_cast<uintptr_t>(out.data());
    const uintptr_t first = (begin + unit - 1) & ~(unit - 1);
    const uintptr_t last = (begin + out.capacity()) & ~(unit - 1);
    return {first, std::max(first, last)};
}

// Reserves `size` bytes, advising huge pages for them when `huge`; false
// when the buffer was large enough already or is not worth it.
bool reserve_large(std::string& out, size_t size, bool huge) {
    if (size < kHugePageWorthy || size <= out.capacity()) return false;
    out.reserve(size);
    const auto [first, last] = inner_units(out, uintptr_t{2} << 20);
    if (huge && last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    return true;
}

}  // namespace

void resize_large(std::string& out, size_t size) {
    reserve_large(out, size, true);
    out.resize(size);
}

void resize_large_parallel(std::string& out, size_t size, size_t threads) {
    // Huge pages are not asked for here: when memory is short the kernel
    // compacts to make them on the faulting thread, and several threads
    // faulting at once then wait on each other's compaction.
    if (reserve_large(out, size, threads <= 1) && threads > 1) {
        // The pages lie in memory the buffer owns but has not used yet;
        // populating them changes no byte the string holds.
        const auto [first, last] = inner_units(out, uintptr_t{4} << 10);
        constexpr uintptr_t kPart = uintptr_t{8} << 20;
        const size_t parts = static_cast<size_t>((last - first + kPart - 1) / kPart);
        parallel_for(parts, threads, [first = first, last = last](size_t k) {
            const uintptr_t begin = first + k * kPart;
            const uintptr_t end = std::min(last, begin + kPart);
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // a hint: errors are fine
        });
    }
    out.resize(size);
}

}  // namespace editor
