#include "app/search_panel/rules/rule_file_readers.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "app/search_panel/rules/json_members.h"
#include "editor/io/file_reader.h"

namespace zun_app::rule_files {

namespace {

RuleFileError error_of(const QString& file_name, int line, const QString& message) {
    return RuleFileError{file_name, line, message};
}

bool is_missing(const QByteArray& native_path) {
    struct stat st {};
    return ::stat(native_path.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

Read read_file_bytes(const QString& path, const QString& file_name) {
    Read read;
    const QByteArray native = QFile::encodeName(path);
    editor::FileReader reader;
    std::string reason;
    if (!reader.open(native.toStdString(), &reason)) {
        if (is_missing(native)) return read;
        read.exists = true;
        read.error = error_of(file_name, 0, QString::fromStdString(reason));
        return read;
    }
    read.exists = true;
    QByteArray bytes(kMaxBytes + 1, Qt::Uninitialized);
    const uint64_t got = reader.read(bytes.data(), static_cast<uint64_t>(bytes.size()));
    const int read_errno = errno;
    if (reader.failed()) {
        read.error =
            error_of(file_name, 0, QStringLiteral("cannot read: ") + QString::fromLocal8Bit(std::strerror(read_errno)));
        return read;
    }
    if (got > static_cast<uint64_t>(kMaxBytes)) {
        read.error = error_of(file_name, 0, QCoreApplication::translate("RuleFiles", "The file is larger than 1 MB"));
        return read;
    }
    bytes.truncate(static_cast<qsizetype>(got));
    read.data = std::move(bytes);
    return read;
}

Read read_file(const QString& path, const QString& file_name) {
    Read read = read_file_bytes(path, file_name);
    if (read.data.startsWith("\xEF\xBB\xBF")) read.data.remove(0, 3);
    return read;
}

JsonRead read_json_object(const QString& path, const QString& file_name) {
    return json_object_of(read_file(path, file_name), file_name);
}

JsonRead json_object_of(const Read& plain, const QString& file_name) {
    JsonRead read;
    read.exists = plain.exists;
    read.error = plain.error;
    if (read.error || !read.exists) return read;
    if (QByteArrayView(plain.data).trimmed().isEmpty()) {
        read.data = plain.data;
        return read;
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(plain.data, &parse);
    if (parse.error != QJsonParseError::NoError) {
        const qsizetype before = std::clamp<qsizetype>(parse.offset, 0, plain.data.size());
        const int line = 1 + static_cast<int>(std::min<qsizetype>(QByteArrayView(plain.data).first(before).count('\n'),
                                                                  std::numeric_limits<int>::max() - 1));
        read.error = error_of(file_name, line, parse.errorString());
        return read;
    }
    if (!document.isObject()) {
        read.error =
            error_of(file_name, 1, QCoreApplication::translate("RuleFiles", "The file does not hold a JSON object"));
        return read;
    }
    read.object = document.object();
    read.data = plain.data;
    return read;
}

QStringList patterns_of(const QJsonValue& value) {
    QStringList patterns;
    const QJsonArray array = value.toArray();
    patterns.reserve(array.size());
    for (const QJsonValue& element : array) {
        QString pattern = element.toString().trimmed();
        if (!pattern.isEmpty()) patterns.append(std::move(pattern));
    }
    return patterns;
}

QList<file_sets::UserSet> sets_of(const QByteArray& data, const QString& nested_key) {
    const QList<JsonMember> members = json_members_in_order(data, nested_key);
    // As in the parsed object, the last of repeated names gives the value.
    QHash<QString, qsizetype> last;
    last.reserve(members.size());
    for (qsizetype i = 0; i < members.size(); ++i) last.insert(members[i].key, i);

    QList<file_sets::UserSet> sets;
    sets.reserve(last.size());
    for (const JsonMember& member : members) {
        const auto found = last.constFind(member.key);
        if (found == last.cend()) continue;  // listed at its first place already
        const QByteArrayView value = members[*found].value;
        last.erase(found);
        QString name = member.key.trimmed();
        if (name.isEmpty()) continue;
        QStringList patterns = json_array_strings(value);
        for (QString& pattern : patterns) pattern = std::move(pattern).trimmed();
        patterns.removeIf([](const QString& pattern) { return pattern.isEmpty(); });
        sets.append({std::move(name), std::move(patterns)});
    }
    return sets;
}

}  // namespace zun_app::rule_files
