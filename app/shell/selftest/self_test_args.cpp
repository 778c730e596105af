#include "app/shell/selftest/self_test.h"

#include <QFileInfo>

namespace zun_app::self_test {

namespace {

const QLatin1String kOption("--self-test");
const QLatin1String kOptionWithValue("--self-test=");

}  // namespace

bool self_test_requested(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == kOption || arguments[i].startsWith(kOptionWithValue)) return true;
    }
    return false;
}

QString report_path_from_args(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(kOptionWithValue)) return arguments[i].mid(kOptionWithValue.size());
        if (arguments[i] == kOption) return i + 1 < arguments.size() ? arguments[i + 1] : QString();
    }
    return {};
}

QString log_path_for(const QString& report_path) {
    const QFileInfo report(report_path);
    return report.path() + u'/' + report.completeBaseName() + QStringLiteral(".log");
}

}  // namespace zun_app::self_test
