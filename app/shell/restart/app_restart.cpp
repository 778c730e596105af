#include "app/shell/restart/app_restart.h"

#include <QCoreApplication>
#include <QProcess>

namespace zun_app::app_restart {

namespace {

bool& flag() {
    static bool armed = false;
    return armed;
}

}  // namespace

void arm() { flag() = true; }

bool armed() { return flag(); }

void disarm() { flag() = false; }

bool start_detached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments, QString());
}

bool relaunch(const Launcher& launcher) {
    const QString executable = QCoreApplication::applicationFilePath();
    const QString bundle = app_bundle_path(executable);
    if (!bundle.isEmpty()) {
        return launcher(QStringLiteral("/usr/bin/open"), {QStringLiteral("-n"), bundle});
    }
    return launcher(executable, {});
}

QString app_bundle_path(const QString& executable) {
    const QStringList parts = executable.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const qsizetype n = parts.size();
    if (n < 4) return {};
    if (parts[n - 2] != QLatin1String("MacOS") || parts[n - 3] != QLatin1String("Contents") ||
        !parts[n - 4].endsWith(QLatin1String(".app"), Qt::CaseSensitive)) {
        return {};
    }
    return parts.mid(0, n - 3).join(QLatin1Char('/'));
}

}  // namespace zun_app::app_restart
