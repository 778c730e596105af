// The cancel flag the index's long loops poll: optional, read relaxed.
#pragma once

#include <atomic>

namespace editor::cidx {

inline bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

}  // namespace editor::cidx
