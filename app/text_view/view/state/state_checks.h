// Checks of the invariants the text view's state groups keep: stamps,
// serials and epochs that must only grow. They stop the program in debug
// builds and in the sanitizer build the tests run; release builds skip them.
#pragma once

#include <cstdint>

namespace zun_app {

// True when the checks below are compiled into the text view.
bool state_checks_enabled();

// Stops the program with `what` named when `after` is below `before`.
void check_grows(uint64_t before, uint64_t after, const char* what);

// One more than `value`, stored in it; checked not to wrap around.
uint64_t bump(uint64_t& value, const char* what);

}  // namespace zun_app
