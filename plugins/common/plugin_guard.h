// The wrapper around every format plug-in entry: no exception leaves it. A
// failed allocation inside the conversion reads as out of memory, anything
// else as an unexpected failure.
#pragma once

#include <new>

#include "editor_plugin_api.h"

namespace zun_plugin {

template <class Body>
int guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return EDITOR_ERR_NO_MEMORY;
    } catch (...) {
        return EDITOR_ERR_FAILED;
    }
}

}  // namespace zun_plugin
