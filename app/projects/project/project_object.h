// The JSON object of a project file and its way to and from disk: the layer
// under the project operations of project_file.h.
#pragma once

#include <QJsonObject>
#include <QString>

#include "app/projects/project/project_file.h"

namespace zun_app::project {

// A project file holds a few hundred bytes; anything above this cap is
// refused as damaged without being read.
inline constexpr qint64 kMaxProjectFileBytes = qint64{1} << 20;

// Reads the file at `project_file` into `object`: NotFound when the path is
// not a project file's or nothing is there, Unreadable when it is not a
// regular file (a FIFO or folder fails at once) or cannot be read, Damaged
// when it is over the cap, not a JSON object (a leading byte-order mark
// skipped), or its "version" or "folders" has the wrong type, Newer for a
// "version" above 1. `object` is set only on None.
Error read_object(const QString& project_file, QJsonObject& object);
// The result an object read from `project_file` describes (error None).
Result result_of(const QString& project_file, const QJsonObject& object);
// The "folders" element for `folder`: {"path": portable form relative to
// the project folder of `project_file`}.
QJsonObject entry_for(const QString& project_file, const QString& folder);
// Writes the object as indented JSON (four spaces, keys sorted, final line
// feed, no byte-order mark) through the atomic writer; true on success. A
// failure leaves the previous file as it was.
bool write_object(const QString& project_file, const QJsonObject& object);

namespace detail {

// Test seam: the process may run as root, where permissions cannot make a
// write fail. When set, it is asked after the bytes are in the temporary
// file; true fails the write there (the temporary file is removed).
using WriteFault = bool (*)(const QString& project_file);
// Installs `fault` (null removes it) and returns the previous one.
WriteFault set_write_fault(WriteFault fault);

}  // namespace detail

}  // namespace zun_app::project
