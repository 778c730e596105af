#include "plugin_alloc.h"

#include <cstdlib>

namespace zun_plugin {
namespace {

thread_local uint64_t made = 0;
thread_local uint64_t fail_at = 0;

// Counts the call; true when this one is to fail.
bool refuse() {
    ++made;
    if (fail_at == 0 || made != fail_at) return false;
    fail_at = 0;
    return true;
}

}  // namespace

void* allocate(size_t bytes) { return refuse() ? nullptr : std::malloc(bytes); }

void* allocate_zeroed(size_t count, size_t size) { return refuse() ? nullptr : std::calloc(count, size); }

void* reallocate(void* block, size_t bytes) { return refuse() ? nullptr : std::realloc(block, bytes); }

void fail_allocation_at(uint64_t n) { fail_at = n == 0 ? 0 : made + n; }

uint64_t allocations_made() { return made; }

void reset_allocation_count() {
    made = 0;
    fail_at = 0;
}

}  // namespace zun_plugin
