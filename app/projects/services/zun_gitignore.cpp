#include "app/projects/services/zun_gitignore.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace zun_app {

bool ensure_zun_gitignore(const QString& zun_folder) {
    static const char* const kPrivate[] = {"*.zunftab*",          ".zunsession",          "*.zuncidx*",
                                           "*index-report.txt*", "*search-report.txt*", "recovery/"};
    QFile file(zun_folder + QStringLiteral("/.gitignore"));
    QByteArray content;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) return false;
        content = file.readAll();
        file.close();
    }
    QList<QByteArray> lines = content.split('\n');
    for (QByteArray& line : lines) line = line.trimmed();
    QByteArray missing;
    for (const char* pattern : kPrivate) {
        if (!lines.contains(QByteArray(pattern))) missing += QByteArray(pattern) + '\n';
    }
    if (missing.isEmpty()) return true;
    if (!content.isEmpty() && !content.endsWith('\n')) missing.prepend('\n');
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    return file.write(missing) == missing.size() && file.flush();
}

}  // namespace zun_app
