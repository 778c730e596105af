// Whether this process runs the self-test.
//
// Stand-in: the self-test does not exist yet, so it never runs; the
// self-test issue fills it in place.
#pragma once

namespace zun_app::self_test {

inline bool active() { return false; }

}  // namespace zun_app::self_test
