// Qt 6.4's PDF classes keep a few allocations that no caller can free: a
// threaded QPdfPageRenderer never deletes its render thread object, a
// QPdfView leaves its scroller gesture registered, and a load that fails
// keeps its loader. In sanitizer builds those calls run in a
// scope the leak checker leaves out (every other allocation is still
// checked, here and in whatever opens a PDF tab); elsewhere this is the call
// alone.
#pragma once

#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zun_app {

template <typename F>
decltype(auto) qt_pdf_unfreeable(F&& call) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler unchecked;
#endif
    return std::forward<F>(call)();
}

}  // namespace zun_app
