// The priority of the threads that build a content index in the background.
#pragma once

namespace editor::cidx {

// Sets the calling thread to nice 10 (absolute, never an increment) and
// returns setpriority's result. A thread cannot raise itself back without
// privileges, so call it only on threads the caller owns, never on a pooled one.
int lower_current_thread_priority();

}  // namespace editor::cidx
