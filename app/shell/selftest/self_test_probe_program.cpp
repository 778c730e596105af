// Linked beside main.cpp into a program for the tests only, never installed:
// the program as users run it, except that $ZUN_TEST_SELF_TEST changes its
// self-test. "slow" adds a check that never returns and gives the watchdog
// 3 s; "no-samples" unpacks the samples from a resource folder that does
// not exist.
#include <QEventLoop>
#include <QString>
#include <QtGlobal>

#include "app/shell/selftest/self_test.h"

namespace {

zun_app::self_test::Check never_returns() {
    QEventLoop loop;
    loop.exec();
    return {QStringLiteral("slow"), 0, QString()};
}

// Installed before main runs.
const bool installed = [] {
    const QString mode = qEnvironmentVariable("ZUN_TEST_SELF_TEST");
    zun_app::SelfTestRunner::TestHooks hooks;
    if (mode == QLatin1String("slow")) {
        hooks.watchdog_ms = 3000;
        hooks.extra_check = &never_returns;
    } else if (mode == QLatin1String("no-samples")) {
        hooks.samples = QStringLiteral(":/no-such-samples/");
    }
    zun_app::SelfTestRunner::set_test_hooks(hooks);
    return true;
}();

}  // namespace
