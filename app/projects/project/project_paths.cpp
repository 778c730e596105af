#include "app/projects/project/project_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "app/projects/project/project_file.h"

namespace zun_app {

namespace {

QString absolute_clean(const QString& path) {
    return clean_path(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString normalised(const QString& path, PathRules rules) {
    return rules.normalise ? path.normalized(QString::NormalizationForm_C) : path;
}

bool is_separator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// ".." above the root names the root itself (Qt's cleaning keeps it).
QString without_dots_above_root(QString path) {
    while (path.startsWith(QLatin1String("/../"))) path.remove(0, 3);
    if (path == QLatin1String("/..")) path = QStringLiteral("/");
    return path;
}

}  // namespace

QString clean_path(const QString& path) {
    return without_dots_above_root(QDir::cleanPath(QDir::fromNativeSeparators(path)));
}

QString comparable_path(const QString& path, PathRules rules) { return normalised(clean_path(path), rules); }

QString path_key(const QString& path, PathRules rules) {
    const QString comparable = comparable_path(path, rules);
    return rules.fold_case ? comparable.toCaseFolded() : comparable;
}

bool same_path(const QString& a, const QString& b, PathRules rules) { return path_key(a, rules) == path_key(b, rules); }

bool is_windows_absolute(const QString& path) {
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
    if (path.size() < 3) return false;
    const char16_t letter = path[0].unicode();
    const bool ascii_letter = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
    return ascii_letter && path[1] == QLatin1Char(':') && is_separator(path[2]);
}

bool is_absolute_on_any_platform(const QString& path) {
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || is_windows_absolute(path);
}

QString to_portable_path(const QString& folder, const QString& path) {
    if (is_windows_absolute(path)) return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const PathRules rules = kPlatformPathRules;
    const QString relative = QDir(normalised(absolute_clean(folder), rules))
                                 .relativeFilePath(normalised(absolute_clean(comparable_path(path, rules)), rules));
    return relative.isEmpty() ? QStringLiteral(".") : relative;
}

QString from_portable_path(const QString& folder, const QString& stored) {
    const QString slashed = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (is_windows_absolute(slashed)) return slashed;
    if (slashed.startsWith(QLatin1Char('/'))) return clean_path(slashed);
    return clean_path(absolute_clean(folder) + QLatin1Char('/') + slashed);
}

int reach_of(const QString&, const QString& path) { return is_windows_absolute(path) ? 1 : 0; }

QString base_dir_of(const QString& file_in_zun) {
    const QString file = absolute_clean(file_in_zun);
    return QFileInfo(QFileInfo(file).absolutePath()).absolutePath();
}

QString canonical_path(const QString& path) {
    if (path.isEmpty()) return {};
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const std::filesystem::path native(QFile::encodeName(absolute).toStdString());
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(native, error);
    if (error || resolved.empty()) resolved = native.lexically_normal();
    // A missing tail keeps the trailing "/" it was written with.
    QString out = QFile::decodeName(QByteArray::fromStdString(resolved.string()));
    while (out.size() > 1 && out.endsWith(QLatin1Char('/'))) out.chop(1);
    return out;
}

namespace project {

QString folder_of(const QString& project_file) { return base_dir_of(project_file); }

QString project_file_in(const QString& folder) {
    const QString own = QStringLiteral(".zun/.zunproject");
    return folder.isEmpty() ? own : clean_path(folder + QLatin1Char('/') + own);
}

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
