// Linked beside main.cpp into a program for the tests only, never installed:
// the program as users run it, except that it dies inside the load of a text
// file whose name ends with $ZUN_TEST_CRASH_ON_OPEN, as a crash in a reader
// would.
#include <QString>
#include <QtGlobal>

#include <csignal>

#include "app/sessions/roads/open_road.h"

namespace {

void crash_on_open(const QString& path) {
    const QString suffix = qEnvironmentVariable("ZUN_TEST_CRASH_ON_OPEN");
    if (!suffix.isEmpty() && path.endsWith(suffix)) std::raise(SIGKILL);
}

// Installed before main runs, before any window exists.
const bool installed = [] {
    zun_app::OpenRoad::set_load_probe(&crash_on_open);
    return true;
}();

}  // namespace
