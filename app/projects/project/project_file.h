// Project files: a project is a named set of folders stored as one JSON
// object in "<project folder>/.zun/.zunproject". Stateless functions for the
// GUI thread: every edit reads the file again, changes the object and writes
// the whole object back, so keys this version does not know survive.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "app/projects/project/project_paths.h"

namespace zun_app::project {

// What a project operation reports. Callers turn it into a message
// (project_error_texts.h); nothing here reports anything itself.
enum class Error : int {
    None = 0,
    NotFound = 1,     // not a project file's path, or no file there
    Unreadable = 2,   // there, but not a regular file or not readable
    Damaged = 3,      // not a JSON object, a bad "version" or "folders", or too large
    Newer = 4,        // "version" greater than 1
    NotWritten = 5,   // the file (or its folder) could not be written
    NotAbsolute = 6,  // `create` was given a relative folder
};

// What every read or edit returns. On a failed read, and a failed `create`,
// the content is empty; a failed write of an edit (NotWritten) carries the
// content as it was before the edit.
struct Result {
    Error error = Error::None;
    QStringList folders;  // clean absolute paths (or Windows forms), file order, no duplicates
    QString name;         // never empty after a successful read
    std::optional<bool> keep_unsaved;  // "keepUnsaved" when it is a JSON boolean
    std::optional<bool> autosave;      // "autosave" when it is a JSON boolean

    bool ok() const { return error == Error::None; }
};

// True when `path` names ".zunproject" inside a folder named ".zun" whose own
// parent folder is not named ".zun", names compared by the path rules. A pure
// rule on the path's names; the file system is not asked.
bool is_project_file(const QString& path, PathRules rules = kPlatformPathRules);

// Reads and validates a project file.
Result load(const QString& project_file);
// Writes a new project file (replacing one that is there) whose only folder
// is `folder`, named by its default name.
Result create(const QString& project_file, const QString& folder);
// Appends a folder; nothing is written when it is relative or already there.
Result add_folder(const QString& project_file, const QString& folder);
// Removes every element naming the folder; nothing is written when none does.
Result remove_folder(const QString& project_file, const QString& folder);
// Stores the name trimmed; nothing is written when that is empty or unchanged.
Result set_name(const QString& project_file, const QString& name);

}  // namespace zun_app::project
