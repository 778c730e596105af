// Filling the optional timing counters of find in files (FileSearchStats).
#pragma once

#include <cstdint>

#include "editor/workspace/search/file_search_types.h"

namespace editor::detail {

// Counts an open (done or failed) and its duration in the statistics'
// latency buckets; nothing without statistics.
void count_open(FileSearchStats* stats, bool ok, uint64_t ns);

// The steady clock in nanoseconds.
uint64_t steady_ns();

}  // namespace editor::detail
