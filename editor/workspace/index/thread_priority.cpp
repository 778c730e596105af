#include "editor/workspace/index/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace editor::cidx {

int lower_current_thread_priority() {
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}

}  // namespace editor::cidx
