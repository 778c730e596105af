#include "app/projects/project/project_file.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include "app/projects/project/project_object.h"

namespace zun_app::project {

namespace {

Result failed(Error error) {
    Result result;
    result.error = error;
    return result;
}

// The object and its result as the file holds them now; `error` says
// whether they could be read.
struct Current {
    Error error = Error::None;
    QJsonObject object;
    Result result;
};

Current read_current(const QString& project_file) {
    Current current;
    current.error = read_object(project_file, current.object);
    if (current.error == Error::None) current.result = result_of(project_file, current.object);
    return current;
}

// The content before an edit whose write failed.
Result not_written(const Result& before) {
    Result kept = before;
    kept.error = Error::NotWritten;
    return kept;
}

// Writes the edited object; on failure the content before the edit stays.
Result written(const QString& project_file, const QJsonObject& edited, const Result& before) {
    return write_object(project_file, edited) ? result_of(project_file, edited) : not_written(before);
}

bool is_named(const QString& name, const char* expected, PathRules rules) {
    return name.compare(QLatin1String(expected), rules.fold_case ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

}  // namespace

bool is_project_file(const QString& path, PathRules rules) {
    const QStringList parts = path.split(QLatin1Char('/'));
    const qsizetype n = parts.size();
    if (n < 2) return false;
    if (!is_named(parts[n - 1], ".zunproject", rules) || !is_named(parts[n - 2], ".zun", rules)) return false;
    return n < 3 || !is_named(parts[n - 3], ".zun", rules);
}

Result load(const QString& project_file) {
    const Current current = read_current(project_file);
    return current.error == Error::None ? current.result : failed(current.error);
}

Result create(const QString& project_file, const QString& folder) {
    if (!is_absolute_on_any_platform(folder)) return failed(Error::NotAbsolute);
    if (!is_project_file(project_file) || !ensure_own_directory(project_file)) return failed(Error::NotWritten);
    const QJsonObject object{
        {QStringLiteral("version"), 1},
        {QStringLiteral("name"), default_name(project_file)},
        {QStringLiteral("folders"), QJsonArray{entry_for(project_file, folder)}},
    };
    if (!write_object(project_file, object)) return failed(Error::NotWritten);
    return result_of(project_file, object);
}

Result add_folder(const QString& project_file, const QString& folder) {
    Current current = read_current(project_file);
    if (current.error != Error::None) return failed(current.error);
    if (!is_absolute_on_any_platform(folder)) return current.result;
    const QString key = path_key(folder);
    for (const QString& present : current.result.folders) {
        if (path_key(present) == key) return current.result;
    }
    QJsonObject& object = current.object;
    const QJsonObject entry = entry_for(project_file, folder);
    QJsonArray folders = object.value(QLatin1String("folders")).toArray();
    folders.append(entry);
    object.insert(QLatin1String("folders"), folders);
    if (!object.contains(QLatin1String("version"))) object.insert(QLatin1String("version"), 1);
    if (!write_object(project_file, object)) return not_written(current.result);
    // What result_of gives for the new object: the new element comes last
    // and names no folder taken before it.
    Result result = current.result;
    result.folders.append(from_portable_path(base_dir_of(project_file), entry.value(QLatin1String("path")).toString()));
    return result;
}

Result remove_folder(const QString& project_file, const QString& folder) {
    Current current = read_current(project_file);
    if (current.error != Error::None) return failed(current.error);
    if (!is_absolute_on_any_platform(folder)) return current.result;
    const QString base = base_dir_of(project_file);
    const QString key = path_key(folder);
    QJsonArray kept;
    bool removed = false;
    for (const QJsonValue& element : current.object.value(QLatin1String("folders")).toArray()) {
        const QString stored = element.toObject().value(QLatin1String("path")).toString();
        if (!stored.isEmpty() && path_key(from_portable_path(base, stored)) == key) {
            removed = true;
            continue;
        }
        kept.append(element);
    }
    if (!removed) return current.result;
    current.object.insert(QLatin1String("folders"), kept);
    return written(project_file, current.object, current.result);
}

Result set_name(const QString& project_file, const QString& name) {
    Current current = read_current(project_file);
    if (current.error != Error::None) return failed(current.error);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == current.result.name) return current.result;
    current.object.insert(QLatin1String("name"), trimmed);
    return written(project_file, current.object, current.result);
}

}  // namespace zun_app::project
