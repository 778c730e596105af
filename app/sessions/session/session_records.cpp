#include "app/sessions/session/session_records.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QSettings>
#include <QtDebug>

#include "app/projects/project/project_paths.h"
#include "app/sessions/session/session_object.h"

namespace zun_app::session {

namespace {

const QLatin1String kTabs("tabs");
const QLatin1String kActiveIndex("activeIndex");
const QLatin1String kActiveRoot("activeRoot");
const QLatin1String kPath("path");
const QLatin1String kEncoding("encoding");
const QLatin1String kResolved("resolved");
const QLatin1String kRecovery("recovery");
const QLatin1String kTitle("title");

// Targets whose last write failed or was refused, so that each is logged once.
QSet<QString>& failing_targets() {
    static QSet<QString> targets;
    return targets;
}

void note_failure(const Target& target, const QString& why) {
    if (failing_targets().contains(target.path)) return;
    failing_targets().insert(target.path);
    const QString name = target.is_global() ? QString::fromLatin1(kTabsKey) : target.path;
    qWarning("session: %s not written: %s", qUtf8Printable(name), qUtf8Printable(why));
}

QJsonObject tab_object(const Target& target, const TabRecord& record) {
    QJsonObject tab;
    tab.insert(kPath, to_stored(target, record.path));
    if (!record.encoding.isEmpty()) tab.insert(kEncoding, record.encoding);
    if (record.resolved && !target.is_global()) tab.insert(kResolved, true);
    if (!record.recovery.isEmpty()) tab.insert(kRecovery, record.recovery);
    if (!record.title.isEmpty()) tab.insert(kTitle, record.title);
    return tab;
}

bool names_one_of(const Target& target, const QString& stored, const QStringList& paths) {
    if (target.is_global()) return paths.contains(stored);
    const QString path = from_stored(target, stored);
    for (const QString& given : paths) {
        if (same_path(path, given)) return true;
    }
    return false;
}

}  // namespace

SessionState load(const Target& target) {
    SessionState state;
    const StoredObject stored = read_object(target);
    if (!stored.usable) return state;
    const QJsonArray tabs = stored.object.value(kTabs).toArray();
    const qint64 active = stored.object.value(kActiveIndex).toInteger(-1);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QJsonObject element = tabs.at(i).toObject();
        const QString path = element.value(kPath).toString();
        const QString recovery = element.value(kRecovery).toString();
        if (path.isEmpty() && recovery.isEmpty()) continue;
        if (i == active) state.active_index = static_cast<int>(state.tabs.size());
        TabRecord record;
        record.path = from_stored(target, path);
        const QJsonValue encoding = element.value(kEncoding);
        if (encoding.isString()) record.encoding = encoding.toString();
        record.resolved = !target.is_global() && element.value(kResolved).toBool(false);
        record.recovery = recovery;
        record.title = element.value(kTitle).toString();
        state.tabs.append(record);
    }
    if (!target.is_global()) state.active_root = from_stored(target, stored.object.value(kActiveRoot).toString());
    return state;
}

SessionState load() { return load(Target{}); }

bool save(const Target& target, const SessionState& state) {
    QJsonObject object;
    const StoredObject existing = read_object(target);
    if (existing.newer) {
        note_failure(target, QStringLiteral("it holds a record of a later version"));
        return false;
    }
    if (!target.is_global()) object = existing.object;
    QJsonArray tabs;
    for (const TabRecord& record : state.tabs) tabs.append(tab_object(target, record));
    object.insert(QLatin1String("version"), kRecordVersion);
    object.insert(kTabs, tabs);
    object.insert(kActiveIndex, state.active_index);
    if (!target.is_global()) {
        const QString root = state.active_root.isEmpty() ? QString() : to_stored(target, state.active_root);
        if (root.isEmpty()) object.remove(kActiveRoot);
        else object.insert(kActiveRoot, root);
    }
    QString error;
    if (!write_object(target, object, &error)) {
        note_failure(target, error);
        return false;
    }
    failing_targets().remove(target.path);
    return true;
}

bool save(const SessionState& state) { return save(Target{}, state); }

void clear() { QSettings().remove(QLatin1String(kTabsKey)); }

void clear(const Target& target) {
    if (target.is_global()) clear();
    else QFile::remove(target.path);
}

bool drop_tabs(const Target& target, const QStringList& paths) {
    if (paths.isEmpty()) return false;
    StoredObject stored = read_object(target);
    if (!stored.usable) return false;
    const QJsonArray tabs = stored.object.value(kTabs).toArray();
    const qint64 active = stored.object.value(kActiveIndex).toInteger(-1);
    QJsonArray kept;
    qint64 new_active = -1;
    bool dropped = false;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (i == active) new_active = kept.size();
        const QString stored_path = tabs.at(i).toObject().value(kPath).toString();
        if (!stored_path.isEmpty() && names_one_of(target, stored_path, paths)) {
            dropped = true;
            continue;
        }
        kept.append(tabs.at(i));
    }
    if (!dropped) return false;
    if (new_active >= kept.size()) new_active = kept.size() - 1;
    stored.object.insert(kTabs, kept);
    stored.object.insert(kActiveIndex, new_active);
    QString error;
    if (!write_object(target, stored.object, &error)) {
        note_failure(target, error);
        return false;
    }
    return true;
}

bool drop_tabs(const QStringList& paths) { return drop_tabs(Target{}, paths); }

}  // namespace zun_app::session
