// Interim stand-in (replaced by the recovery work): Linux-only path helpers,
// lexical and case-sensitive.
#include "app/projects/project/project_paths.h"

#include <QDir>
#include <QFileInfo>

namespace zun_app {

namespace {

bool is_drive_path(const QString& path) {
    return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == QLatin1Char(':') &&
           (path[2] == QLatin1Char('/') || path[2] == QLatin1Char('\\'));
}

bool is_share_path(const QString& path) {
    return path.size() >= 2 && (path[0] == QLatin1Char('/') || path[0] == QLatin1Char('\\')) &&
           (path[1] == QLatin1Char('/') || path[1] == QLatin1Char('\\'));
}

QString clean_absolute(const QString& path) {
    if (path.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

bool same_path(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    return clean_absolute(a) == clean_absolute(b);
}

QString to_portable_path(const QString& folder, const QString& absolute_path) {
    if (is_drive_path(absolute_path) || is_share_path(absolute_path)) {
        QString kept = absolute_path;
        return kept.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    const QString relative = QDir(QDir::cleanPath(folder)).relativeFilePath(QDir::cleanPath(absolute_path));
    return relative.isEmpty() ? QStringLiteral(".") : relative;
}

QString from_portable_path(const QString& folder, const QString& stored_path) {
    QString path = stored_path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (is_drive_path(path) || is_share_path(path)) return path;
    if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
    return QDir::cleanPath(QDir::cleanPath(folder) + QLatin1Char('/') + path);
}

int reach_of(const QString&, const QString& path) {
    if (is_drive_path(path)) return 1;
    if (is_share_path(path)) return 2;
    return 0;
}

QString base_dir_of(const QString& file_in_zun) {
    return QDir::cleanPath(QFileInfo(file_in_zun).absolutePath() + QStringLiteral("/.."));
}

namespace project {

QString session_file_for(const QString& project_file) {
    return QDir::cleanPath(QFileInfo(project_file).absolutePath() + QStringLiteral("/.zunsession"));
}

}  // namespace project

}  // namespace zun_app
