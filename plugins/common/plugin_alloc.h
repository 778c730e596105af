// The C allocator as the format plug-ins use it, with a seam that tests turn
// into a failure at a chosen call. The seam is per thread, so the plug-ins
// stay reentrant; a plug-in file never arms it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zun_plugin {

void* allocate(size_t bytes);                 // malloc through the seam
void* allocate_zeroed(size_t count, size_t size);  // calloc through the seam
void* reallocate(void* block, size_t bytes);  // realloc through the seam

// Makes the n-th allocation from now on this thread fail (1 = the next one);
// 0 disarms. Allocations are counted whether or not the seam is armed.
void fail_allocation_at(uint64_t n);
// Allocations made on this thread since the counter was last reset.
uint64_t allocations_made();
void reset_allocation_count();

}  // namespace zun_plugin
