// A QApplication for benchmark programs that use Qt: offscreen platform, the
// program's organisation and application names, and a settings profile in a
// temporary folder so that a run never touches the user's own settings.
#pragma once

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "bench_support.h"
#include "qt_bench_events.h"

namespace bench {

class QtBenchApp {
public:
    QtBenchApp(int& argc, char** argv) : app_(prepare(argc, profile_), argv) {}
    QApplication& app() { return app_; }

private:
    static int& prepare(int& argc, QTemporaryDir& profile) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
        QApplication::setOrganizationName(QStringLiteral("Pellor"));
        QApplication::setApplicationName(QStringLiteral("Zun"));
        QApplication::setApplicationVersion(QStringLiteral("1.4.3"));
        return argc;
    }

    QTemporaryDir profile_;
    QApplication app_;
};

}  // namespace bench
