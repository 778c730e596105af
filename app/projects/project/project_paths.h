// How workspace paths are compared, stored in project files and resolved
// again, and where a project's own files lie. Pure string functions, except
// `canonical_path` (asks the file system) and
// `project::ensure_own_directory` (creates folders).
#pragma once

#include <QString>

namespace zun_app {

// How two paths are told apart. Linux file systems tell names apart by case
// and by their exact bytes, so here paths are neither case-folded nor
// Unicode-normalised (NFC) before comparing; a platform whose file systems
// fold both turns these on.
struct PathRules {
    bool fold_case = false;
    bool normalise = false;
};
inline constexpr PathRules kPlatformPathRules{};

// Lexical cleaning: repeated "/" collapsed, "." dropped, ".." resolved, no
// trailing "/" except for the root; ".." above the root stays at the root.
QString clean_path(const QString& path);
// The form two paths are compared in: the clean path, in NFC when the rules
// normalise.
QString comparable_path(const QString& path, PathRules rules = kPlatformPathRules);
// A string that is equal for two paths exactly when `same_path` holds: the
// comparable form, case-folded when the rules fold case.
QString path_key(const QString& path, PathRules rules = kPlatformPathRules);
// The one equality of paths in the workspace.
bool same_path(const QString& a, const QString& b, PathRules rules = kPlatformPathRules);

// True for a path written on Windows: a drive letter, ":" and a separator,
// or two leading separators (a network share).
bool is_windows_absolute(const QString& path);
// True when `path` is absolute on this or another platform: a leading "/" or
// "\", or a drive form. An empty path is not absolute.
bool is_absolute_on_any_platform(const QString& path);

// How a project file stores `path`: relative to `folder` with "/" and ".."
// steps, "." for the folder itself; a Windows absolute path stays as it is
// with its backslashes made "/".
QString to_portable_path(const QString& folder, const QString& path);
// The absolute, clean path a stored path names: backslashes made "/",
// relative paths resolved against `folder`, Windows absolute paths left as
// written.
QString from_portable_path(const QString& folder, const QString& stored);
// 0 when `path` can be used here; 1 for a Windows absolute path.
int reach_of(const QString& project_file, const QString& path);
// The project folder of a file inside a project's ".zun" folder: the folder
// that holds that ".zun" folder, from the file's absolute path.
QString base_dir_of(const QString& file_in_zun);
// The written form under which a folder is opened and watched: absolute,
// with symbolic links, "." and ".." resolved for the part that exists and
// the rest appended cleaned; the lexical form when the file system fails
// (a link loop). Empty for an empty path.
QString canonical_path(const QString& path);

namespace project {

// The project folder (the folder that holds ".zun") of a project file.
QString folder_of(const QString& project_file);
// The project file of a folder: the folder joined with ".zun/.zunproject".
QString project_file_in(const QString& folder);
// ".zunsession" beside the project file.
QString session_file_for(const QString& project_file);
// The name of the project folder; its absolute path (native separators)
// when that name is empty, as for a file-system root. For a path that is not
// a project file, its file name.
QString default_name(const QString& project_file);
// Makes sure the folder that holds the project file exists, with missing
// parents; true when it does afterwards.
bool ensure_own_directory(const QString& project_file);

}  // namespace project

}  // namespace zun_app
