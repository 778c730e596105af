// Interim stand-in (replaced by the recovery work): the path helpers that
// session records and recovery records lean on, for Linux only: paths compare
// byte for byte after lexical cleaning (no case folding, no Unicode
// normalisation), and no symbolic link is resolved.
//
// Path helpers shared by projects, session records and recovery records.
#pragma once

#include <QString>

namespace zun_app {

// True when both paths name the same file after lexical cleaning; letter case
// counts, as it does on this file system.
bool same_path(const QString& a, const QString& b);

// The path relative to `folder` with "/" separators ("." for the folder
// itself); a drive-letter or network-share path stays absolute.
QString to_portable_path(const QString& folder, const QString& absolute_path);

// A clean absolute path from a stored one: "\" becomes "/", a relative path
// is resolved against `folder`; drive-letter and network-share paths stay.
QString from_portable_path(const QString& folder, const QString& stored_path);

// 0 when `path` can be used on this system; 1 for a drive-letter path, 2 for
// a network-share path (two leading slashes or backslashes).
int reach_of(const QString& project_file, const QString& path);

// The project folder of a file inside a project's ".zun" folder: the folder
// that holds the ".zun" folder.
QString base_dir_of(const QString& file_in_zun);

namespace project {

// ".zunsession" in the folder that holds the project file.
QString session_file_for(const QString& project_file);

}  // namespace project

}  // namespace zun_app
