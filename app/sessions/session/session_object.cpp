#include "app/sessions/session/session_object.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSettings>

#include <string>

#include "app/projects/project/project_paths.h"
#include "editor/io/atomic_file_writer.h"
#include "editor/io/regular_file.h"

namespace zun_app::session {

namespace {

QByteArray read_bytes(const Target& target) {
    if (target.is_global()) return QSettings().value(QLatin1String(kTabsKey)).toString().toUtf8();
    editor::RegularFile file;
    std::string bytes;
    if (!file.open(QFile::encodeName(target.path).toStdString(), nullptr) || !file.read_all(bytes, nullptr)) return {};
    QByteArray out = QByteArray::fromStdString(bytes);
    if (out.startsWith("\xEF\xBB\xBF")) out.remove(0, 3);
    return out;
}

// Whether a version value allows reading, and whether it names a later one.
void judge_version(const Target& target, const QJsonObject& object, StoredObject& out) {
    const QJsonValue version = object.value(QLatin1String("version"));
    if (target.is_global()) {
        const qint64 number = version.toInteger(0);
        out.usable = number < 2;
        out.newer = number >= 2;
        return;
    }
    if (version.isUndefined()) {
        out.usable = true;
    } else if (version.isDouble()) {
        out.usable = version.toDouble() <= kRecordVersion;
        out.newer = !out.usable;
    }
}

}  // namespace

bool is_absolute_record_path(const QString& path) {
    return is_absolute_on_any_platform(path);
}

StoredObject read_object(const Target& target) {
    StoredObject out;
    const QByteArray bytes = read_bytes(target);
    if (bytes.isEmpty()) return out;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return out;
    judge_version(target, document.object(), out);
    if (out.usable) out.object = document.object();
    return out;
}

QString to_stored(const Target& target, const QString& path) {
    if (target.is_global()) return path;
    if (path.isEmpty() || !is_absolute_record_path(path)) return {};
    return to_portable_path(base_dir_of(target.path), path);
}

QString from_stored(const Target& target, const QString& stored) {
    if (target.is_global() || stored.isEmpty()) return stored;
    return from_portable_path(base_dir_of(target.path), stored);
}

bool write_object(const Target& target, const QJsonObject& object, QString* error) {
    if (target.is_global()) {
        QSettings().setValue(QLatin1String(kTabsKey),
                             QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        return true;
    }
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    editor::AtomicFileWriter writer;
    const bool written = writer.open(QFile::encodeName(target.path).toStdString()) &&
                         writer.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) &&
                         writer.commit();
    if (!written && error != nullptr) *error = QString::fromStdString(writer.failure_message());
    return written;
}

}  // namespace zun_app::session
