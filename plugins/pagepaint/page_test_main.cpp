// GoogleTest main for the renderer's tests: like the program, it registers
// the page schemes and asks for shared GL contexts before the application
// object exists, and turns the web engine's sandbox off when it runs as root
// (the engine refuses to start sandboxed as root). The engine needs no GPU:
// offscreen it composites in software. Built with ZUN_PAGE_TEST_XVFB, it
// first starts an X server of its own and runs on it (xcb), so that keys
// typed with xdotool reach a real window; without Xvfb or xdotool the run
// stays offscreen and `page_test_display` is false.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>

#include "page_schemes.h"
#include "qt_test_environment.h"
#ifdef ZUN_PAGE_TEST_XVFB
#include "xvfb_display.h"

zun_test::XvfbDisplay* page_test_display = nullptr;
#endif

// The web engine's own code frees some objects through a base of another
// size and keeps caches to the end of the process, as the system's font
// library does for the fonts it loads; none of it is ours to mend, so the
// sanitizers leave those libraries out of their reports.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#ifdef ZUN_PAGE_TEST_XVFB
// On an X server, Qt's GL context loads Mesa's software driver and the
// accessibility bridge talks over D-Bus; both keep a little to the end, and
// the driver is unloaded before the report, so it is held loaded to be named.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libdbus-1.so\nleak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n";
}
#else
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
#ifdef ZUN_PAGE_TEST_XVFB
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    zun_test::XvfbDisplay display;
    for (const char* library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        ::dlopen(library, RTLD_NOW | RTLD_NODELETE);
    if (!listing && display.available() && display.start()) {
        page_test_display = &display;
        qputenv("DISPLAY", display.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
#endif
    const auto home = zun_test::prepare_qt_test_environment();
    if (!home) return 2;
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!pagepaint::register_schemes()) return 3;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
