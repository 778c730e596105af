// Project files: a project is named by ".zun/.zunproject" inside its folder.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "app/projects/project/unsaved_overrides.h"

namespace zun_app::project {

// True when `path` names ".zunproject" inside a folder named ".zun" whose own
// parent folder is not named ".zun". A pure rule on the path's names; the
// file system is not asked.
bool is_project_file(const QString& path);

struct LoadResult {
    enum Status { Loaded = 0, NotAProject = 1, CannotOpen = 2, Malformed = 3, NewerVersion = 4 };
    int status = CannotOpen;
    QJsonObject contents;
};

// What reading a project file gives the window: its name, folders and its
// overrides of the unsaved-changes policy. Stand-in for the full read
// result: `error` is the load status, folders are not read yet.
struct Result {
    int error = LoadResult::CannotOpen;
    QStringList folders;
    QString name;
    UnsavedOverrides overrides;
};
// The read result of a load: the overrides come from its contents.
Result result_of(const LoadResult& loaded);

// Reads a project file. Stand-in: projects are not read yet, so every call
// answers CannotOpen.
LoadResult load(const QString& path);

}  // namespace zun_app::project
