#include "app/search_panel/rules/project_search.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include "app/projects/project/project_paths.h"
#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/rule_file_write.h"

namespace zun_app::project_search {
namespace {

const QString& file_name() {
    static const QString name = QStringLiteral("search.json");
    return name;
}

// The string elements as written, those blank after trimming left out.
QStringList kept_strings(const QJsonValue& value) {
    QStringList kept;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString()) continue;
        QString text = element.toString();
        if (!text.trimmed().isEmpty()) kept.append(std::move(text));
    }
    return kept;
}

bool entry_exists(const QString& path) {
    struct ::stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

QString path_for(const QString& project_file) { return QFileInfo(project_file).absoluteDir().filePath(file_name()); }

Loaded load(const QString& project_file) {
    Loaded loaded;
    const rule_files::JsonRead read = rule_files::read_json_object(path_for(project_file), file_name());
    loaded.exists = read.exists;
    if (read.error) {
        loaded.error = read.error;
        loaded.exists = true;
        return loaded;
    }
    Rules& rules = loaded.rules;
    const QJsonObject& object = read.object;
    const QJsonValue use_gitignore = object.value(QLatin1String("useGitignore"));
    if (use_gitignore.isBool()) rules.use_gitignore = use_gitignore.toBool();
    rules.exclude = kept_strings(object.value(QLatin1String("exclude")));
    const QJsonObject only = object.value(QLatin1String("only")).toObject();
    rules.only_sets = kept_strings(only.value(QLatin1String("sets")));
    rules.only_patterns = rule_files::patterns_of(only.value(QLatin1String("patterns")));
    rules.no_extension = only.value(QLatin1String("noExtension")).toBool(false);
    rules.restricted = !rules.only_sets.isEmpty() || !rules.only_patterns.isEmpty() || rules.no_extension;
    if (object.value(QLatin1String("fileSets")).isObject()) {
        rules.file_sets = rule_files::sets_of(read.data, QStringLiteral("fileSets"));
    }
    return loaded;
}

QString ensure_template(const QString& project_file, QString* error) {
    const QString path = path_for(project_file);
    if (entry_exists(path)) return path;
    if (!project::ensure_own_directory(project_file)) {
        if (error != nullptr) {
            *error = QCoreApplication::translate("ProjectSearch", "Could not create the folder %1")
                         .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        }
        return {};
    }
    QString reason;
    if (!rule_files::write_file(path, QByteArray::fromRawData(kTemplate, sizeof kTemplate - 1), &reason)) {
        if (error != nullptr) *error = reason;
        return {};
    }
    return path;
}

InForce project_rules(const QString& project_file) {
    static QHash<QString, Rules> last_good;
    Loaded loaded = load(project_file);
    if (!loaded.error) {
        last_good.insert(project_file, loaded.rules);
        return {std::move(loaded.rules), std::nullopt};
    }
    return {last_good.value(project_file), std::move(loaded.error)};
}

}  // namespace zun_app::project_search
