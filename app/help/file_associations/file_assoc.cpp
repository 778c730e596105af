#include "app/help/file_associations/file_assoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "app/help/file_associations/supported_file_types.h"
#include "editor/io/atomic_file_writer.h"

namespace zun_app::file_assoc {

namespace {

constexpr char kEntryName[] = "zun.desktop";
constexpr char kPackageName[] = "zun-project.xml";
constexpr char kProjectType[] = "application/x-zun-project";

QString entry_path(const QString& data_dir) { return data_dir + QStringLiteral("/applications/") + kEntryName; }
QString package_path() { return user_data_dir() + QStringLiteral("/mime/packages/") + kPackageName; }

void set_error(QString* error, const QString& text) {
    if (error != nullptr) *error = text;
}

// The bytes of a regular file; nothing for a missing file; an error for
// anything else (a FIFO is never waited on).
std::optional<QByteArray> read_regular(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return QByteArray();
        set_error(error, QCoreApplication::translate("FileAssociations", "Cannot read %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        set_error(error, QCoreApplication::translate("FileAssociations", "Cannot read %1: not a regular file").arg(path));
        return std::nullopt;
    }
    QFile file;
    QByteArray bytes;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) bytes = file.readAll();
    else ::close(fd);
    return bytes;
}

// The MIME types listed by an entry's MimeType key.
QStringList listed_types(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n')) {
        if (!line.startsWith("MimeType=")) continue;
        return QString::fromUtf8(line.mid(9)).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

QByteArray entry_text(const QStringList& types) {
    QString text = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Zun\n"
        "GenericName=Text Editor\n"
        "Comment=Edit text files of any size\n");
    text += QStringLiteral("Exec=%1\n").arg(desktop_exec_line(QCoreApplication::applicationFilePath()));
    text += QStringLiteral("Terminal=false\nCategories=Utility;TextEditor;\nMimeType=%1;\n").arg(types.join(';'));
    return text.toUtf8();
}

QByteArray package_text() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-zun-project\">\n"
        "    <comment>Zun project</comment>\n"
        "    <sub-class-of type=\"application/json\"/>\n"
        "    <glob pattern=\"*.zunproject\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

bool make_folder(const QString& path, QString* error) {
    if (QFileInfo(path).isDir() || QDir().mkpath(path)) return true;
    set_error(error, QCoreApplication::translate("FileAssociations", "Cannot create the folder %1.").arg(path));
    return false;
}

bool write_file(const QString& path, const QByteArray& bytes, QString* error) {
    editor::AtomicFileWriter writer;
    editor::AtomicFileWriter::Options options;
    options.replace_link = true;
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    if (writer.open(target, options) && writer.write(std::string_view(bytes.constData(), bytes.size())) &&
        writer.commit())
        return true;
    set_error(error, QCoreApplication::translate("FileAssociations", "Cannot write %1: %2").arg(path, QString::fromStdString(writer.failure_message())));
    return false;
}

bool remove_file(const QString& path, QString* error) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    if (QFile::remove(path)) return true;
    set_error(error, QCoreApplication::translate("FileAssociations", "Cannot remove %1.").arg(path));
    return false;
}

// Runs a desktop cache tool on `folder` when it is installed.
void refresh_cache(const char* tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
    if (program.isEmpty()) return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {folder});
    process.waitForFinished(30000);
}

QStringList types_of(const QList<QString>& extensions) {
    QStringList types;
    for (const QString& extension : extensions) {
        const QString type = mime_type_of_extension(extension);
        if (!type.isEmpty() && !types.contains(type)) types.append(type);
    }
    return types;
}

bool change(const QList<QString>& extensions, bool add, QString* error) {
    const QString data = user_data_dir();
    const QString apps = data + QStringLiteral("/applications");
    const QString entry = entry_path(data);
    const std::optional<QByteArray> old = read_regular(entry, error);
    if (!old) return false;
    const QStringList changed = types_of(extensions);
    QStringList types = listed_types(*old);
    for (const QString& type : changed) {
        if (add && !types.contains(type)) types.append(type);
        if (!add) types.removeAll(type);
    }
    const bool project = changed.contains(QLatin1String(kProjectType));
    if (add) {
        if (!make_folder(apps, error)) return false;
        if (project && !make_folder(QFileInfo(package_path()).path(), error)) return false;
        if (!write_file(entry, entry_text(types), error)) return false;
        if (project && !write_file(package_path(), package_text(), error)) return false;
    } else {
        if (types.isEmpty() ? !remove_file(entry, error)
                            : !old->isEmpty() && !write_file(entry, entry_text(types), error))
            return false;
        if (project && !remove_file(package_path(), error)) return false;
    }
    if (project) refresh_cache("update-mime-database", data + QStringLiteral("/mime"));
    if (QFileInfo(apps).isDir()) refresh_cache("update-desktop-database", apps);
    return true;
}

QStringList system_data_dirs() {
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    return dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

}  // namespace

QString user_data_dir() {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(data)) return QDir::cleanPath(data);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString desktop_exec_line(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The string escape comes on top of the quoting, and a literal percent
    // is doubled.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QStringLiteral("\"%1\" %F").arg(quoted);
}

bool register_types(const QList<QString>& extensions, QString* error) { return change(extensions, true, error); }

bool unregister_types(const QList<QString>& extensions, QString* error) { return change(extensions, false, error); }

bool is_registered(const QString& extension) {
    const QString type = mime_type_of_extension(extension);
    if (type.isEmpty()) return false;
    QStringList candidates{entry_path(user_data_dir())};
    for (const QString& dir : system_data_dirs()) candidates.append(entry_path(dir));
    for (const QString& path : candidates) {
        const std::optional<QByteArray> bytes = read_regular(path, nullptr);
        if (!bytes) return false;
        if (!bytes->isEmpty()) return listed_types(*bytes).contains(type);
    }
    return false;
}

bool is_packaged() {
    for (const QString& dir : system_data_dirs())
        if (QFileInfo(entry_path(dir)).isFile()) return true;
    return false;
}

}  // namespace zun_app::file_assoc
