// For the tests of the format plug-ins: an entry called with each of its
// allocations failing in turn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "editor_plugin_api.h"
#include "plugin_alloc.h"

namespace zun_plugin {

// Calls `body` with the n-th allocation failing, for n = 1, 2, ... until a
// call meets no failure; each failing call must give EDITOR_ERR_NO_MEMORY
// and `zeroed` must hold. The call that succeeds is released by `release`.
inline void fail_each_allocation(const std::function<int()>& body, const std::function<bool()>& zeroed,
                                 const std::function<void()>& release) {
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        reset_allocation_count();
        fail_allocation_at(n);
        const int code = body();
        const bool failed = allocations_made() >= n;
        reset_allocation_count();
        fail_allocation_at(0);
        if (!failed) {
            EXPECT_EQ(code, EDITOR_OK);
            release();
            return;
        }
        EXPECT_EQ(code, EDITOR_ERR_NO_MEMORY);
        EXPECT_TRUE(zeroed());
        ASSERT_LT(n, 10000u);
    }
}

}  // namespace zun_plugin
