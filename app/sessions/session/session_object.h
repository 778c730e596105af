// The stored form of one session record: the JSON object in a project's
// session file or in the settings key "session/tabs", with its version rule
// and the path forms of project records.
#pragma once

#include <QJsonObject>
#include <QString>

#include "app/sessions/session/session_types.h"

namespace zun_app::session {

inline constexpr char kTabsKey[] = "session/tabs";
inline constexpr int kRecordVersion = 1;

struct StoredObject {
    QJsonObject object;   // empty unless usable
    bool usable = false;
    bool newer = false;   // a record of a later version: never overwritten
};

// Reads the target's object; a missing, empty, malformed or newer record is
// not usable. A leading UTF-8 byte-order mark in a session file is skipped.
StoredObject read_object(const Target& target);

// The stored form of a path: unchanged for the global record; for a project,
// empty for an empty or relative path, else the portable form relative to
// the project folder.
QString to_stored(const Target& target, const QString& path);
// The inverse for a project (a clean absolute path); unchanged for the
// global record. Empty stays empty.
QString from_stored(const Target& target, const QString& stored);

// Stores the object: a project session file through the atomic writer,
// indented; the global record as compact JSON text. False, with the reason
// in `error`, when the file could not be replaced (it then stays as it was).
bool write_object(const Target& target, const QJsonObject& object, QString* error = nullptr);

// Absolute in the sense of stored records: a leading slash or backslash, or
// a drive letter, a colon and a slash or backslash.
bool is_absolute_record_path(const QString& path);

}  // namespace zun_app::session
