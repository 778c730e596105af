#include "app/sessions/journal/open_journal.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtDebug>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/settings_themes/settings/settings_store.h"

namespace zun_app::journal {

namespace {

constexpr int64_t kMaxStrikes = std::numeric_limits<int32_t>::max();

QString pending_key() { return QLatin1String(kPendingKey); }

// Writes what the store holds to its file now. A store that cannot be
// written protects nothing: said once per run.
void write_now() {
    SettingsStore& store = SettingsStore::instance();
    static bool warned = false;
    if (store.flush() || warned) return;
    warned = true;
    qWarning("journal: the settings store could not be written; files that crash the program will not be "
             "quarantined");
}

QStringList pending_list() {
    QStringList list = SettingsStore::instance().value(pending_key()).toStringList();
    list.removeAll(QString());
    return list;
}

// Puts `list` in the store; on disk at once when `now`, else with the
// store's next write.
void store_pending(const QStringList& list, bool now) {
    SettingsStore& store = SettingsStore::instance();
    if (list.isEmpty()) store.reset_key(pending_key());
    else store.setValue(pending_key(), list);
    if (now) write_now();
}

// Takes one listing of `path` out; changes nothing when it is not listed.
void take_out(const QString& path, bool now) {
    QStringList list = pending_list();
    if (list.removeOne(path)) store_pending(list, now);
}

uint32_t saturated_strikes(int64_t strikes) { return static_cast<uint32_t>(std::clamp<int64_t>(strikes, 0, kMaxStrikes)); }

}  // namespace

OpenAttempt::OpenAttempt(const QString& path, const QString& replaces) : path_(path) {
    QStringList list = pending_list();
    if (!replaces.isEmpty()) list.removeOne(replaces);
    list.append(path_);
    store_pending(list, true);
}

OpenAttempt::~OpenAttempt() {
    if (!released) take_out(path_, true);
}

void OpenAttempt::rearm() {
    QStringList list = pending_list();
    if (list.contains(path_)) return;
    list.append(path_);
    store_pending(list, true);
}

void clear_pending(const QString& path) { take_out(path, false); }

void clear_pending_on_quit() {
    // Also writes a clear still waiting for the store's next write.
    SettingsStore::instance().reset_key(pending_key());
    write_now();
}

editor::FileIdentity identity_of(const QString& path) {
    const QFileInfo info(path);
    editor::FileIdentity identity;
    identity.path = info.absoluteFilePath().toStdString();
    if (info.exists()) {
        identity.size = static_cast<uint64_t>(info.size());
        identity.mtime = static_cast<uint64_t>(info.lastModified().toMSecsSinceEpoch()) * 1000000u;
    }
    return identity;
}

std::vector<editor::QuarantineEntry> load_list() {
    const QByteArray bytes =
        SettingsStore::instance().value(QLatin1String(kQuarantineKey)).toString().toUtf8();
    if (bytes.isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("Quarantine record does not parse (%s); treating it as empty", qUtf8Printable(error.errorString()));
        return {};
    }
    if (!document.isObject()) {
        qWarning("Quarantine record is not an object; treating it as empty");
        return {};
    }
    const QJsonObject root = document.object();
    const int version = root.value(QLatin1String("v")).toInt(0);
    if (version > kFormatVersion) {
        qWarning("Quarantine record is version %d, newer than %d; ignoring it", version, kFormatVersion);
        return {};
    }
    std::vector<editor::QuarantineEntry> entries;
    for (const QJsonValue& value : root.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString path = item.value(QLatin1String("path")).toString();
        if (path.isEmpty()) continue;
        editor::QuarantineEntry entry;
        entry.identity.path = path.toStdString();
        entry.identity.size = static_cast<uint64_t>(item.value(QLatin1String("size")).toInteger(0));
        entry.identity.mtime = static_cast<uint64_t>(item.value(QLatin1String("mtime")).toInteger(0));
        entry.when = item.value(QLatin1String("when")).toInteger(0);
        entry.strikes = saturated_strikes(item.value(QLatin1String("strikes")).toInteger(1));
        entries.push_back(std::move(entry));
    }
    if (entries.size() > editor::kQuarantineCapacity) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const editor::QuarantineEntry& a, const editor::QuarantineEntry& b) { return a.when > b.when; });
        entries.resize(editor::kQuarantineCapacity);
    }
    return entries;
}

void save_list(const std::vector<editor::QuarantineEntry>& entries) {
    QJsonArray items;
    for (const editor::QuarantineEntry& entry : entries) {
        QJsonObject item;
        item.insert(QLatin1String("path"), QString::fromStdString(entry.identity.path));
        item.insert(QLatin1String("size"), static_cast<qint64>(entry.identity.size));
        item.insert(QLatin1String("mtime"), static_cast<qint64>(entry.identity.mtime));
        item.insert(QLatin1String("when"), static_cast<qint64>(entry.when));
        item.insert(QLatin1String("strikes"), static_cast<int>(std::min<int64_t>(entry.strikes, kMaxStrikes)));
        items.append(item);
    }
    QJsonObject root;
    root.insert(QLatin1String("v"), kFormatVersion);
    root.insert(QLatin1String("items"), items);
    SettingsStore::instance().setValue(QLatin1String(kQuarantineKey),
                                       QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
    write_now();
}

QStringList promote_pending() {
    if (!SettingsStore::instance().value(pending_key()).isValid()) return {};
    QStringList paths;
    for (const QString& path : pending_list()) {
        if (!paths.contains(path)) paths.append(path);
    }
    if (!paths.isEmpty()) {
        std::vector<editor::QuarantineEntry> entries = load_list();
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        for (const QString& path : paths) editor::record_crash(entries, identity_of(path), now);
        save_list(entries);
    }
    SettingsStore::instance().reset_key(pending_key());
    write_now();
    return paths;
}

bool is_quarantined(const QString& path) {
    const std::vector<editor::QuarantineEntry> entries = load_list();
    if (entries.empty()) return false;
    return editor::is_quarantined(entries, identity_of(path));
}

void forget(const QString& path) {
    std::vector<editor::QuarantineEntry> entries = load_list();
    if (editor::forget(entries, identity_of(path))) save_list(entries);
}

}  // namespace zun_app::journal
