// The built-in self-test: whether it was asked for on the command line and
// where its report goes.
//
// Stand-in: the self-test itself is not built yet. `active` is false and
// SelfTestRunner::run only says so and fails; the self-test issue fills it
// in place.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app {
class MainWindow;
}

namespace zun_app::self_test {

// True when an argument after the program name is "--self-test" or starts
// with "--self-test=".
bool self_test_requested(const QStringList& arguments);
// The text after "--self-test=", or the argument after a bare
// "--self-test"; empty when there is none.
QString report_path_from_args(const QStringList& arguments);
// Whether this process runs the self-test. Stand-in: always false.
bool active();

class SelfTestRunner {
public:
    // Stand-in: writes that the self-test is missing to standard error and
    // returns 1.
    static int run(MainWindow* window, const QString& report_path);
};

}  // namespace zun_app::self_test
