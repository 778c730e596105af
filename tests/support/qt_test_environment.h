// The process set-up shared by the Qt test mains: the offscreen platform
// (unless QT_QPA_PLATFORM says otherwise), configuration, data, cache and
// runtime folders inside one temporary folder (the runtime folder private,
// as a session's is), and the organisation and application names the
// program sets at start-up. Call it before the application object exists
// and keep the returned folder alive for the whole run.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "temp_settings_profile.h"

namespace zun_test {

inline std::unique_ptr<QTemporaryDir> prepare_qt_test_environment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    auto home = std::make_unique<QTemporaryDir>();
    if (!home->isValid()) {
        std::fprintf(stderr, "cannot create a temporary profile folder\n");
        return nullptr;
    }
    const QString root = home->path();
    for (const char* sub : {"config", "data", "cache", "runtime"}) QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/runtime"));
    TempSettingsProfile::use_path(root + "/config");

    QApplication::setOrganizationName(QStringLiteral("Pellor"));
    QApplication::setApplicationName(QStringLiteral("Zun"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.3"));
    return home;
}

}  // namespace zun_test
