// GoogleTest main for the shell's test programs: like qt_test_main.cpp, but
// the one application object is the program's own EditorApplication, so
// its file-open handling can be driven with synthetic events.
#include <gtest/gtest.h>

#include "app/shell/application/editor_application.h"
#include "qt_test_environment.h"

int main(int argc, char** argv) {
    const auto home = zun_test::prepare_qt_test_environment();
    if (!home) return 2;
    zun_app::EditorApplication app(argc, argv);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
