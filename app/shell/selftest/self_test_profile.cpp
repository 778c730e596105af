// The throw-away profile of a self-test run and the standard-error log.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include "app/shell/selftest/self_test.h"

namespace zun_app::self_test {

namespace {

bool active_flag = false;

// Made on first use, removed at process exit.
QTemporaryDir& settings_folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zun-self-test-profile-XXXXXX"));
    return folder;
}

}  // namespace

bool isolate_profile() {
    const QTemporaryDir& folder = settings_folder();
    if (!folder.isValid()) return false;
    const QString root = folder.path();
    // Test mode moves Qt's writable locations below "$HOME/.qttest", a fixed
    // folder that would outlive the run; the home and the XDG folders of the
    // libraries below Qt (fonts, GL caches, the web engine) go into the
    // temporary folder with them.
    const struct {
        const char* variable;
        const char* folder;
    } moved[] = {{"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                 {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}};
    // The X server's cookie is found through the home unless named.
    const QString cookie = QDir::homePath() + QStringLiteral("/.Xauthority");
    if (qEnvironmentVariableIsEmpty("XAUTHORITY") && QFileInfo::exists(cookie)) {
        qputenv("XAUTHORITY", QFile::encodeName(cookie));
    }
    for (const auto& [variable, sub] : moved) {
        const QString path = root + u'/' + QLatin1String(sub);
        if (!QDir().mkpath(path)) return false;
        qputenv(variable, QFile::encodeName(path));
    }
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root);
    active_flag = true;
    return true;
}

bool active() { return active_flag; }

void redirect_stderr(const QString& log_path) {
    QDir().mkpath(QFileInfo(log_path).absolutePath());
    // Opened first and moved onto descriptor 2 only when it opened, so that a
    // log that cannot be written leaves standard error working.
    const int fd = ::open(QFile::encodeName(log_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::fflush(stderr);
    if (::dup2(fd, STDERR_FILENO) >= 0) std::setvbuf(stderr, nullptr, _IONBF, 0);
    ::close(fd);
}

}  // namespace zun_app::self_test
