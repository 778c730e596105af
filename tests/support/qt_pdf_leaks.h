// Qt 6.4's PDF widgets leave a little behind that no caller can free: a
// QPdfPageRenderer in its threaded mode never deletes its render thread
// object (with the thread's wait condition and data) when it goes, and
// QPdfView leaves its scroller gesture registered. Tests build those objects
// through make_pdf_object, which keeps what their construction allocates out
// of the leak check; everything they allocate later is still checked.
#pragma once

#include <memory>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zun_test {

template <typename T, typename... Args>
std::unique_ptr<T> make_pdf_object(Args&&... args) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler unchecked;
#endif
    return std::make_unique<T>(std::forward<Args>(args)...);
}

}  // namespace zun_test
