#include "app/text_view/view/state/state_checks.h"

#include <cstdio>
#include <cstdlib>

namespace zun_app {

#if !defined(NDEBUG) || defined(ZUN_CHECK_STATE)
constexpr bool kChecks = true;
#else
constexpr bool kChecks = false;
#endif

bool state_checks_enabled() { return kChecks; }

void check_grows(uint64_t before, uint64_t after, const char* what) {
    if (!kChecks || after >= before) return;
    std::fprintf(stderr, "text view state: %s went back from %llu to %llu\n", what,
                 static_cast<unsigned long long>(before), static_cast<unsigned long long>(after));
    std::abort();
}

uint64_t bump(uint64_t& value, const char* what) {
    const uint64_t before = value;
    ++value;
    check_grows(before, value, what);
    return value;
}

}  // namespace zun_app
