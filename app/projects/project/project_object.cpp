#include "app/projects/project/project_object.h"

#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "app/projects/project/project_paths.h"
#include "app/projects/project/unsaved_overrides.h"
#include "editor/io/atomic_file_writer.h"
#include "editor/io/file_reader.h"

namespace zun_app::project {

namespace {

detail::WriteFault g_write_fault = nullptr;

std::string native_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The file's bytes, at most the cap plus one so that a larger file is seen
// as larger without being read: the size seen at opening is only a hint,
// the file may grow meanwhile.
Error read_capped(const std::string& path, std::string& bytes) {
    editor::FileReader reader;
    if (!reader.open(path)) return Error::Unreadable;
    constexpr uint64_t cap = static_cast<uint64_t>(kMaxProjectFileBytes);
    if (reader.file().size() > cap) return Error::Damaged;
    bytes.resize(static_cast<size_t>(reader.file().size()) + 1);
    uint64_t done = 0;
    while (!reader.eof()) {
        if (done == bytes.size()) bytes.resize(std::min<size_t>(bytes.size() * 2, cap + 1));
        done += reader.read(bytes.data() + done, bytes.size() - done);
        if (reader.failed()) return Error::Unreadable;
        if (done > cap) return Error::Damaged;
    }
    bytes.resize(static_cast<size_t>(done));
    return Error::None;
}

Error judge(const QJsonObject& object) {
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isUndefined()) {
        if (!version.isDouble()) return Error::Damaged;
        if (version.toDouble() > 1) return Error::Newer;
    }
    const QJsonValue folders = object.value(QLatin1String("folders"));
    if (!folders.isUndefined() && !folders.isArray()) return Error::Damaged;
    return Error::None;
}

}  // namespace

Error read_object(const QString& project_file, QJsonObject& object) {
    if (!is_project_file(project_file)) return Error::NotFound;
    const std::string path = native_path(project_file);
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? Error::NotFound : Error::Unreadable;
    std::string bytes;
    if (const Error read = read_capped(path, bytes); read != Error::None) return read;
    std::string_view text(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    QJsonParseError parse{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) return Error::Damaged;
    const QJsonObject read = document.object();
    if (const Error judged = judge(read); judged != Error::None) return judged;
    object = read;
    return Error::None;
}

Result result_of(const QString& project_file, const QJsonObject& object) {
    Result result;
    const QString base = base_dir_of(project_file);
    QSet<QString> taken;
    for (const QJsonValue& element : object.value(QLatin1String("folders")).toArray()) {
        const QString stored = element.toObject().value(QLatin1String("path")).toString();
        if (stored.isEmpty()) continue;
        const QString folder = from_portable_path(base, stored);
        const QString key = path_key(folder);
        if (taken.contains(key)) continue;
        taken.insert(key);
        result.folders.append(folder);
    }
    result.name = object.value(QLatin1String("name")).toString().trimmed();
    if (result.name.isEmpty()) result.name = default_name(project_file);
    const UnsavedOverrides overrides = unsaved_overrides_of(object);
    result.keep_unsaved = overrides.keep_unsaved;
    result.autosave = overrides.autosave;
    return result;
}

QJsonObject entry_for(const QString& project_file, const QString& folder) {
    return QJsonObject{{QStringLiteral("path"), to_portable_path(base_dir_of(project_file), folder)}};
}

bool write_object(const QString& project_file, const QJsonObject& object) {
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    editor::AtomicFileWriter writer;
    if (!writer.open(native_path(project_file))) return false;
    if (!writer.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) return false;
    if (g_write_fault != nullptr && g_write_fault(project_file)) {
        writer.abort();
        return false;
    }
    return writer.commit();
}

namespace detail {

WriteFault set_write_fault(WriteFault fault) {
    const WriteFault previous = g_write_fault;
    g_write_fault = fault;
    return previous;
}

}  // namespace detail

}  // namespace zun_app::project
