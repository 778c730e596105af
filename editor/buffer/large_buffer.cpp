#include "editor/buffer/large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace editor {

void resize_large(std::string& out, size_t size) {
    if (size >= kHugePageWorthy && size > out.capacity()) {
        out.reserve(size);
        // Advise only whole 2 MiB units inside the allocation.
        constexpr uintptr_t kUnit = uintptr_t{2} << 20;
        const auto begin = reinterpret_cast<uintptr_t>(out.data());
        const uintptr_t first = (begin + kUnit - 1) & ~(kUnit - 1);
        const uintptr_t last = (begin + out.capacity()) & ~(kUnit - 1);
        if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    out.resize(size);
}

}  // namespace editor
