#include "app/shell/instance/private_runtime_folder.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zun_app {

QString check_private_folder(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("is not a folder");
    if (st.st_uid != ::geteuid()) return QStringLiteral("belongs to uid %1").arg(st.st_uid);
    if ((st.st_mode & 07777) != 0700)
        return QStringLiteral("has mode %1, not 700").arg(st.st_mode & 07777, 0, 8);
    return {};
}

RuntimeFolder private_runtime_folder() {
    QString path = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (path.isEmpty()) {
        path = QDir::tempPath() + QStringLiteral("/zun-%1").arg(::geteuid());
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            return {{}, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
    }
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    const QString problem = check_private_folder(path);
    if (!problem.isEmpty()) return {{}, path + QStringLiteral(": ") + problem};
    return {path, {}};
}

}  // namespace zun_app
