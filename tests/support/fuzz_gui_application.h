// The one QGuiApplication of a fuzz target whose input reaches Qt's fonts
// or image readers, made on the first input on the offscreen platform and
// left to the end of the process.
#pragma once

#include <QGuiApplication>

namespace zun_test {

inline void fuzz_gui_application(const char* program) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(program), nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    (void)platform;
}

}  // namespace zun_test
