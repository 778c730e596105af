#include "app/sessions/journal/open_journal.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSettings>
#include <QtDebug>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zun_app::journal {

namespace {

constexpr int64_t kMaxStrikes = std::numeric_limits<int32_t>::max();

// A store that cannot be written protects nothing: said once per run.
void sync_and_check(QSettings& settings) {
    settings.sync();
    static bool warned = false;
    if (settings.status() == QSettings::NoError || warned) return;
    warned = true;
    qWarning("journal: the settings store %s could not be written (%s); files that crash the program will not be "
             "quarantined",
             qUtf8Printable(settings.fileName()),
             settings.status() == QSettings::AccessError ? "access error" : "format error");
}

QStringList pending_list(const QSettings& settings) {
    QStringList list = settings.value(QLatin1String(kPendingKey)).toStringList();
    list.removeAll(QString());
    return list;
}

void store_pending(QSettings& settings, const QStringList& list) {
    if (list.isEmpty()) settings.remove(QLatin1String(kPendingKey));
    else settings.setValue(QLatin1String(kPendingKey), list);
    sync_and_check(settings);
}

uint32_t saturated_strikes(int64_t strikes) { return static_cast<uint32_t>(std::clamp<int64_t>(strikes, 0, kMaxStrikes)); }

}  // namespace

OpenAttempt::OpenAttempt(const QString& path) : path_(path) {
    QSettings settings;
    QStringList list = pending_list(settings);
    list.append(path_);
    store_pending(settings, list);
}

OpenAttempt::~OpenAttempt() {
    if (!released) clear_pending(path_);
}

void OpenAttempt::rearm() {
    QSettings settings;
    QStringList list = pending_list(settings);
    if (list.contains(path_)) return;
    list.append(path_);
    store_pending(settings, list);
}

void clear_pending(const QString& path) {
    QSettings settings;
    QStringList list = pending_list(settings);
    if (!list.removeOne(path)) return;
    store_pending(settings, list);
}

void clear_pending_on_quit() {
    QSettings settings;
    if (!settings.contains(QLatin1String(kPendingKey))) return;
    settings.remove(QLatin1String(kPendingKey));
    sync_and_check(settings);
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
    const QByteArray bytes = QSettings().value(QLatin1String(kQuarantineKey)).toString().toUtf8();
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
    QSettings settings;
    settings.setValue(QLatin1String(kQuarantineKey),
                      QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
    sync_and_check(settings);
}

QStringList promote_pending() {
    QStringList paths;
    {
        QSettings settings;
        for (const QString& path : pending_list(settings)) {
            if (!paths.contains(path)) paths.append(path);
        }
        if (!settings.contains(QLatin1String(kPendingKey))) return {};
    }
    if (!paths.isEmpty()) {
        std::vector<editor::QuarantineEntry> entries = load_list();
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        for (const QString& path : paths) editor::record_crash(entries, identity_of(path), now);
        save_list(entries);
    }
    QSettings settings;
    settings.remove(QLatin1String(kPendingKey));
    sync_and_check(settings);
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
