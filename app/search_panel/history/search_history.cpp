#include "app/search_panel/history/search_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStandardPaths>

#include <cerrno>

#include "editor/io/atomic_file_writer.h"
#include "editor/io/regular_file.h"

namespace zun_app::search_history {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// No file at `path` (as opposed to one that cannot be read).
bool absent(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// At most `cap` + 1 bytes from the start of the open file; false on a read
// error.
bool read_capped(const editor::RegularFile& file, int64_t cap, QByteArray* out) {
    out->resize(static_cast<qsizetype>(cap + 1));
    qsizetype done = 0;
    while (done < out->size()) {
        const ssize_t n = ::pread(file.fd(), out->data() + done, static_cast<size_t>(out->size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += n;
    }
    out->truncate(done);
    return true;
}

// Creates the missing folders of `folder`, each owner-only.
bool make_private_folders(const QString& folder) {
    if (folder.isEmpty() || QFileInfo(folder).isDir()) return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !make_private_folders(parent)) return false;
    return ::mkdir(QFile::encodeName(folder).constData(), kFolderMode) == 0 || errno == EEXIST;
}

}  // namespace

History pushed(History history, const Entry& entry) {
    history.removeAll(entry);
    history.prepend(entry);
    if (history.size() > kMaxEntries) history.resize(kMaxEntries);
    return history;
}

QJsonObject to_json(const History& history) {
    QJsonArray entries;
    for (const Entry& entry : history) {
        entries.append(QJsonObject{
            {QStringLiteral("query"), entry.query},
            {QStringLiteral("matchCase"), entry.match_case},
            {QStringLiteral("wholeWord"), entry.whole_word},
            {QStringLiteral("regex"), entry.regex},
        });
    }
    return QJsonObject{{QStringLiteral("version"), kFormatVersion}, {QStringLiteral("history"), entries}};
}

std::optional<History> from_json(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isDouble()) return History{};
    if (version.toDouble() > kFormatVersion) return std::nullopt;
    History history;
    for (const QJsonValue& element : object.value(QLatin1String("history")).toArray()) {
        const QJsonObject fields = element.toObject();
        const QJsonValue query = fields.value(QLatin1String("query"));
        if (!query.isString() || query.toString().isEmpty()) continue;
        history.append(Entry{query.toString(), fields.value(QLatin1String("matchCase")).toBool(false),
                             fields.value(QLatin1String("wholeWord")).toBool(false),
                             fields.value(QLatin1String("regex")).toBool(false)});
    }
    return history;
}

QString file_path() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/search-history.json");
}

std::optional<History> load(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    editor::RegularFile file;
    if (!file.open(native.toStdString(), nullptr)) {
        if (absent(native)) return History{};
        return std::nullopt;
    }
    if (file.size() > static_cast<uint64_t>(kMaxFileBytes)) return History{};
    QByteArray bytes;
    if (!read_capped(file, kMaxFileBytes, &bytes)) return std::nullopt;
    if (bytes.size() > kMaxFileBytes) return History{};
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return History{};
    return from_json(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
}

bool save(const QString& path, const History& history, bool durable) {
    if (!load(path)) return false;
    if (!make_private_folders(QFileInfo(path).path())) return false;
    const QByteArray bytes = QJsonDocument(to_json(history)).toJson(QJsonDocument::Indented);
    editor::AtomicFileWriter writer;
    editor::AtomicFileWriter::Options options;
    options.durable = durable;
    options.new_file_mode = kFileMode;
    if (!writer.open(QFile::encodeName(path).toStdString(), options)) return false;
    if (!writer.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        writer.abort();
        return false;
    }
    return writer.commit();
}

void erase(const QString& path) {
    if (!load(path)) return;
    const QFileInfo info(path);
    // A link's target holds the queries; the link itself is the user's.
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (!target.isEmpty()) QFile::remove(target);
}

}  // namespace zun_app::search_history
