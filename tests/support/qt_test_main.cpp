// GoogleTest main for the Qt test programs: one QApplication for the whole
// program in the environment of qt_test_environment.h, so no test touches
// the real profile.
#include <QApplication>

#include <gtest/gtest.h>

#include "qt_test_environment.h"

int main(int argc, char** argv) {
    const auto home = zun_test::prepare_qt_test_environment();
    if (!home) return 2;
    QApplication app(argc, argv);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
