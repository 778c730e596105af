#include "app/projects/services/zun_gitignore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <string>

#include "editor/io/log.h"

namespace zun_app {

bool ensure_zun_gitignore(const QString& zun_folder) {
    static const char* const kPrivate[] = {"*.zunftab*",          ".zunsession",          "*.zuncidx*",
                                           "*index-report.txt*", "*search-report.txt*", "recovery/"};
    const QByteArray path = QFile::encodeName(zun_folder + QStringLiteral("/.gitignore"));
    // The file is written without a temporary, so a link standing at its name
    // (a cloned project can hold one) would redirect the append elsewhere, and
    // a FIFO would block: only a regular file, or none, is accepted.
    enum class Opened { File, Missing, Refused };
    const auto open_regular = [&](int flags, int& fd) {
        fd = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        const int error = fd < 0 ? errno : 0;
        const char* why = nullptr;
        struct stat st {};
        if (fd < 0) {
            if (error == ENOENT) return Opened::Missing;
            why = error == ELOOP ? "it is a symbolic link" : std::strerror(error);
        } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
            why = "it is not a regular file";
        } else {
            return Opened::File;
        }
        editor::log_line(editor::LogLevel::Warn, "projects",
                         std::string("not appending to ") + path.constData() + ": " + why);
        return Opened::Refused;
    };

    QByteArray content;
    int fd = -1;
    const Opened existing = open_regular(O_RDONLY, fd);
    if (existing == Opened::Refused) return false;
    if (existing == Opened::File) {
        QFile in;
        if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
        content = in.readAll();
        if (in.error() != QFileDevice::NoError) return false;
    }
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray& line : lines) line = line.trimmed();
    QByteArray missing;
    for (const char* pattern : kPrivate) {
        if (!lines.contains(QByteArray(pattern))) missing += QByteArray(pattern) + '\n';
    }
    if (missing.isEmpty()) return true;
    if (!content.isEmpty() && !content.endsWith('\n')) missing.prepend('\n');
    if (open_regular(O_WRONLY | O_APPEND | O_CREAT, fd) != Opened::File) return false;
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return out.write(missing) == missing.size() && out.flush();
}

}  // namespace zun_app
