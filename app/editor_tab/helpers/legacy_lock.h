// Per-file lock files that earlier releases of the editor left beside a
// document: a hidden file named a dot, the document's file name and
// ".editor.lock", in the lock format of QLockFile.
#pragma once

#include <QString>

namespace zun_app::legacy_lock {

// The lock file of the document at `document_path`.
QString lock_path_for(const QString& document_path);

// Removes the document's lock file when the process recorded in it no longer
// runs, however old it is. A lock of a running process, a file that cannot
// be taken (another format, no permission) and a missing file are left
// alone, and nothing is created. Reports nothing.
void remove_if_stale(const QString& document_path);

}  // namespace zun_app::legacy_lock
