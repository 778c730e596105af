// What a benchmark program of the web previews does before its application
// object, as the program does: the offscreen platform unless one is set,
// the web engine's sandbox off as root (the engine refuses it then), the
// page schemes registered and GL contexts shared.
#pragma once

#include <unistd.h>

#include <QCoreApplication>

#include "page_schemes.h"

namespace bench {

inline void prepare_web_engine() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    pagepaint::register_schemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace bench
