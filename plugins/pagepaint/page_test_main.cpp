// GoogleTest main for the renderer's tests: like the program, it registers
// the page schemes and asks for shared GL contexts before the application
// object exists, and turns the web engine's sandbox off when it runs as root
// (the engine refuses to start sandboxed as root). The engine needs no GPU:
// offscreen it composites in software.
#include <unistd.h>

#include <QApplication>

#include <gtest/gtest.h>

#include "page_schemes.h"
#include "qt_test_environment.h"

// The web engine's own code frees some objects through a base of another
// size and keeps caches to the end of the process, as the system's font
// library does for the fonts it loads; none of it is ours to mend, so the
// sanitizers leave those libraries out of their reports.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    const auto home = zun_test::prepare_qt_test_environment();
    if (!home) return 2;
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!pagepaint::register_schemes()) return 3;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
