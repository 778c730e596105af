// Qt 6.4's PDF classes leave a little behind that no caller can free: a
// QPdfPageRenderer in its threaded mode never deletes its render thread
// object (with the thread's wait condition and data) when it goes, QPdfView
// leaves its scroller gesture registered, and QPdfDocument keeps the loader
// of a file it failed to load. Tests build those objects, and load broken
// files, through these helpers, which keep what that one call allocates out
// of the leak check; everything allocated later is still checked.
#pragma once

#include <memory>
#include <utility>

// GCC says a sanitizer build by __SANITIZE_ADDRESS__, clang by its feature
// test.
#if defined(__SANITIZE_ADDRESS__)
#define ZUN_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUN_TEST_LEAK_CHECK 1
#endif
#endif

#if defined(ZUN_TEST_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace zun_test {

template <typename F>
decltype(auto) without_leak_check(F&& call) {
#if defined(ZUN_TEST_LEAK_CHECK)
    __lsan::ScopedDisabler unchecked;
#endif
    return std::forward<F>(call)();
}

template <typename T, typename... Args>
std::unique_ptr<T> make_pdf_object(Args&&... args) {
    return without_leak_check([&] { return std::make_unique<T>(std::forward<Args>(args)...); });
}

}  // namespace zun_test
