// Readers shared by the global rule files and a project's rules file: a
// capped plain read that never blocks on a FIFO or device, a JSON-object
// read with the line of its error, and the two list readers.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/search_panel/rules/rule_file.h"
#include "app/search_panel/rules/user_set.h"

namespace zun_app::rule_files {

// The largest rule file that is read; one byte more is an error.
inline constexpr qsizetype kMaxBytes = 1048576;

struct Read {
    bool exists = false;
    QByteArray data;  // without a leading UTF-8 byte order mark
    std::optional<RuleFileError> error;
};

struct JsonRead {
    bool exists = false;
    QByteArray data;
    QJsonObject object;
    std::optional<RuleFileError> error;
};

// A missing file (or a link to nothing) gives `exists` false and no error.
// Anything else that cannot be read gives `exists` true and the error
// {file_name, 0, reason}: the system's reason, "not a regular file" for a
// FIFO, device, socket or folder (refused at once), or "The file is larger
// than 1 MB" for more than kMaxBytes. On an error the data is empty.
Read read_file(const QString& path, const QString& file_name);
// As read_file, but the bytes exactly as the file holds them.
Read read_file_bytes(const QString& path, const QString& file_name);

// read_file, then the data parsed as a JSON object. Empty or blank data is
// an empty object. A parse error is reported on its line (1 + the line
// feeds before the reader's error offset); a document that is not an
// object gives line 1, "The file does not hold a JSON object".
JsonRead read_json_object(const QString& path, const QString& file_name);
// The second half of read_json_object, on what read_file gave.
JsonRead json_object_of(const Read& read, const QString& file_name);

// The strings of an array, trimmed, empty ones (and non-strings) dropped,
// order and repeats kept; anything but an array gives none.
QStringList patterns_of(const QJsonValue& value);

// The sets of a JSON object in the order its raw `data` writes their names
// (with `nested_key`: of the object under that key), each with the patterns
// patterns_of gives for the parsed object's value of that name. Repeated
// names count once, at their first place, with the last one's value (as the
// parsed object keeps it); a name that trims to nothing is skipped. The
// values are read from the raw text in the same pass, so `data` must be text
// that QJsonDocument accepted.
QList<file_sets::UserSet> sets_of(const QByteArray& data, const QString& nested_key = {});

}  // namespace zun_app::rule_files
