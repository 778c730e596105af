// Registering the program with the desktop as a handler of file types, in
// the user's own XDG data folder: the entry "applications/zun.desktop"
// lists the MIME types, and "mime/packages/zun-project.xml" defines the
// project files' type. No system folder is written and no default
// application is set; the desktop's caches are refreshed by its own tools
// when they are installed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zun_app::file_assoc {

// Adds the types of `extensions` to the user's entry (made when missing).
// False with the reason in `error` (when not null); nothing is changed then.
bool register_types(const QList<QString>& extensions, QString* error);
// Takes the types of `extensions` out of the user's entry; the entry goes
// with its last type.
bool unregister_types(const QList<QString>& extensions, QString* error);
// Whether the entry that applies for this user (the user's own, else the
// first in the system data folders) lists the extension's type.
bool is_registered(const QString& extension);
// Whether a system data folder holds the program's entry (an installed
// package).
bool is_packaged();

// The user's data folder: $XDG_DATA_HOME when absolute, else
// $HOME/.local/share.
QString user_data_dir();
// The Exec line of the entry for `program`: the path quoted by the
// Desktop Entry rules, then the file list code.
QString desktop_exec_line(const QString& program);

}  // namespace zun_app::file_assoc
