// The ignore file of a project's ".zun" folder, which keeps the files that
// stay private to this machine out of version control.
#pragma once

#include <QString>

namespace zun_app {

// Makes the ".gitignore" of `zun_folder` list the private files (file
// tables, the session, index files and reports, the recovery records),
// appending only the missing lines; the user's own lines stay as they are.
// True on success.
bool ensure_zun_gitignore(const QString& zun_folder);

}  // namespace zun_app
