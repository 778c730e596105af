// A fresh, empty settings profile for the lifetime of one object.
//
// QSettings resolves its user folder once per process and caches it, so
// changing XDG_CONFIG_HOME after the first QSettings has no effect.
// QSettings::setPath does take effect for every QSettings created afterwards
// (the store makes a new one per call), and a new folder also means a new
// entry in Qt's cache of parsed files, so nothing leaks between tests.
// The Qt test main points the user folder at a temporary folder before the
// application starts; each profile object moves it to its own folder and
// back to the previous one when it goes (profiles nest).
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace zun_test {

class TempSettingsProfile {
public:
    TempSettingsProfile() : previous_(current()) {
        if (dir_.isValid()) use_path(dir_.path());
    }
    ~TempSettingsProfile() { use_path(previous_); }
    TempSettingsProfile(const TempSettingsProfile&) = delete;
    TempSettingsProfile& operator=(const TempSettingsProfile&) = delete;

    bool valid() const { return dir_.isValid(); }
    // The folder that plays the role of $XDG_CONFIG_HOME.
    QString path() const { return dir_.path(); }
    // The store's file inside it ("<org>/<app>.conf").
    QString file() const {
        return path() + '/' + QCoreApplication::organizationName() + '/' + QCoreApplication::applicationName() +
               QStringLiteral(".conf");
    }

    // Points every later default QSettings at `config_home`.
    static void use_path(const QString& config_home) {
        current() = config_home;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_home);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_home);
    }

private:
    static QString& current() {
        static QString path = qEnvironmentVariable("XDG_CONFIG_HOME");
        return path;
    }

    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace zun_test
