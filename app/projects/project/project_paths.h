// How workspace paths are compared, stored in project files and resolved
// again, and where a project's own files lie. Pure string functions: only
// `project::ensure_own_directory` touches the file system.
#pragma once

#include <QString>

namespace zun_app {

// Linux file systems tell names apart by case and by their exact bytes, so
// paths are neither case-folded nor Unicode-normalised before comparing.
inline constexpr bool kPathsFoldCase = false;
inline constexpr bool kPathsNormalise = false;

// The form two paths are compared in: native separators made "/", cleaned
// lexically (no file-system access).
QString comparable_path(const QString& path);
// True when both name the same file by their comparable forms.
bool same_path(const QString& a, const QString& b);
// True for a path written on Windows: a drive letter, ":" and a separator,
// or two leading separators (a network share).
bool is_windows_absolute(const QString& path);

// How a project file stores `path`: relative to `folder` with "/" and ".."
// steps, "." for the folder itself; a Windows absolute path stays as it is
// with its backslashes made "/".
QString to_portable_path(const QString& folder, const QString& path);
// The absolute, clean path a stored path names: relative paths resolved
// against `folder`, Windows absolute paths left as written ("\" made "/").
QString from_portable_path(const QString& folder, const QString& stored);
// 0 when `path` can be used here; 1 for a Windows absolute path.
int reach_of(const QString& project_file, const QString& path);
// The project folder of a file inside a project's ".zun" folder: the folder
// that holds that ".zun" folder.
QString base_dir_of(const QString& file_in_zun);

namespace project {

// The project folder (the folder that holds ".zun") of a project file.
QString folder_of(const QString& project_file);
// ".zunsession" beside the project file.
QString session_file_for(const QString& project_file);
// The name of the project folder; its absolute path (native separators)
// when that name is empty, as for a file-system root.
QString default_name(const QString& project_file);
// Makes sure the folder that holds the project file exists, with missing
// parents; true when it does afterwards.
bool ensure_own_directory(const QString& project_file);

}  // namespace project

}  // namespace zun_app
