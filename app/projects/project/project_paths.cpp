#include "app/projects/project/project_paths.h"

#include <QDir>
#include <QFileInfo>

#include "app/projects/project/project_file.h"

namespace zun_app {

namespace {

QString absolute_clean(const QString& path) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString normalised(const QString& path) {
    return kPathsNormalise ? path.normalized(QString::NormalizationForm_C) : path;
}

bool is_separator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

}  // namespace

QString comparable_path(const QString& path) { return normalised(QDir::cleanPath(QDir::fromNativeSeparators(path))); }

bool same_path(const QString& a, const QString& b) {
    return comparable_path(a).compare(comparable_path(b), kPathsFoldCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

bool is_windows_absolute(const QString& path) {
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
    if (path.size() < 3) return false;
    const char16_t letter = path[0].unicode();
    const bool ascii_letter = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
    return ascii_letter && path[1] == QLatin1Char(':') && is_separator(path[2]);
}

QString to_portable_path(const QString& folder, const QString& path) {
    if (is_windows_absolute(path)) return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString relative =
        QDir(normalised(absolute_clean(folder))).relativeFilePath(normalised(absolute_clean(comparable_path(path))));
    return relative.isEmpty() ? QStringLiteral(".") : relative;
}

QString from_portable_path(const QString& folder, const QString& stored) {
    const QString slashed = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (is_windows_absolute(slashed)) return slashed;
    if (slashed.startsWith(QLatin1Char('/'))) return QDir::cleanPath(slashed);
    return QDir::cleanPath(absolute_clean(folder) + QLatin1Char('/') + slashed);
}

int reach_of(const QString&, const QString& path) { return is_windows_absolute(path) ? 1 : 0; }

QString base_dir_of(const QString& file_in_zun) {
    const QString file = absolute_clean(file_in_zun);
    return QFileInfo(QFileInfo(file).absolutePath()).absolutePath();
}

namespace project {

QString folder_of(const QString& project_file) { return base_dir_of(project_file); }

QString session_file_for(const QString& project_file) {
    return QFileInfo(absolute_clean(project_file)).absolutePath() + QStringLiteral("/.zunsession");
}

QString default_name(const QString& project_file) {
    if (!is_project_file(QDir::fromNativeSeparators(project_file))) return QFileInfo(project_file).fileName();
    const QString folder = folder_of(project_file);
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(folder) : name;
}

bool ensure_own_directory(const QString& project_file) {
    const QString own = QFileInfo(absolute_clean(project_file)).absolutePath();
    return QDir().mkpath(own) && QFileInfo(own).isDir();
}

}  // namespace project

}  // namespace zun_app
