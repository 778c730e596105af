// Running the pieces of one large job on several threads at once: the
// calling thread takes part, helpers are plain threads that end with the
// call, and fewer threads than asked for (none could be started) only make
// it slower.
#pragma once

#include <cstddef>
#include <functional>

namespace editor {

// The threads a bulk job of the engine uses: clamp(hardware threads, 1, 8).
size_t bulk_thread_count();

// Calls body(i) once for every i in [0, count), on up to `threads` threads
// (the caller's included), taking the indices in ascending order; returns
// when every call has returned. `body` must not throw.
void parallel_for(size_t count, size_t threads, const std::function<void(size_t)>& body);

}  // namespace editor
