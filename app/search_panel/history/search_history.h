// One remembered find-in-files search, the edits of a history of them, and
// the file search-history.json that keeps the history between runs:
// {"history": [{"matchCase", "query", "regex", "wholeWord"}, ...],
//  "version": 1}, newest first, members in ascending key order.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace zun_app::search_history {

// Equal when all four fields are (the query compared exactly).
struct Entry {
    QString query;
    bool match_case = false;
    bool whole_word = false;
    bool regex = false;

    bool operator==(const Entry&) const = default;
};

// Newest first.
using History = QList<Entry>;

inline constexpr int kMaxEntries = 64;
inline constexpr int kFormatVersion = 1;
// Larger files are not parsed and read as an empty history.
inline constexpr int64_t kMaxFileBytes = 1'048'576;

// `entry` at the front, no other entry equal to it, at most kMaxEntries.
History pushed(History history, const Entry& entry);

QJsonObject to_json(const History& history);
// The entries of a history object in order, dropping those whose "query" is
// not a non-empty string; a switch that is not a boolean reads as false.
// An object without a numeric "version" gives an empty history; a version
// above kFormatVersion gives nothing (a newer program's file is left alone).
std::optional<History> from_json(const QJsonValue& value);

// search-history.json in the application's writable local data folder.
QString file_path();

// The history in the file at `path`: empty when there is no file, when it
// is larger than kMaxFileBytes or is not a history in JSON; nothing when it
// cannot be read (no permission, not a regular file) or is of a newer
// version. A FIFO or a device is never opened for blocking reads.
std::optional<History> load(const QString& path);

// Writes `history` to `path` atomically, unless `load` of the path gives
// nothing. A new file is created owner-only (queries can hold secrets), as
// is every folder created for it; an existing one keeps its mode, and a
// symbolic link at `path` stays a link. `durable` flushes the file to
// storage before it replaces the old one. True when the file was written.
bool save(const QString& path, const History& history, bool durable = true);

// Deletes the file at `path` (the file a link there points to, keeping the
// link), unless `load` of the path gives nothing.
void erase(const QString& path);

}  // namespace zun_app::search_history
