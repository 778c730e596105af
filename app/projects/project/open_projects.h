// The projects open in one window, in the order they were first added: which
// project owns a path, how a path is written in a project file and on disk,
// and the three edits of an open project applied to its file and to the
// registry in one step. A plain value for the GUI thread; lookups never read
// the disk. A reference to an entry is good only until the next edit.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "app/projects/project/project_file.h"

namespace zun_app {

struct OpenProject {
    struct Folder {
        QString recorded;  // as the project file names it, clean and absolute (or a Windows form)
        QString opened;    // canonical_path of `recorded`; `recorded` when unreachable
        bool unreachable = false;  // reach_of is not 0
        bool not_stored = false;   // added in memory only: the project file could not be written

        // An unreachable or unstored folder owns no paths.
        bool usable() const { return !unreachable && !not_stored; }
    };
    QString file;  // the project file, made absolute (links not resolved)
    QString name;
    std::vector<Folder> folders;  // in project-file order
    bool not_stored = false;      // the last folder edit is held in memory only
};

class OpenProjects {
public:
    // The project and folder that own a path; both null when none does.
    struct Holder {
        const OpenProject* project = nullptr;
        const OpenProject::Folder* folder = nullptr;
        explicit operator bool() const { return project != nullptr; }
    };

    // The first open project whose file is the same path, or null.
    const OpenProject* find(const QString& project_file) const;
    // The file of the project that owns `path`: the one with the deepest
    // usable folder (either written form) that is the path or a parent of
    // it; between equal depths the earlier project, then the earlier folder.
    // Empty when none does.
    QString owner_of(const QString& path) const;
    // The same match as owner_of, with its folder entry.
    Holder holder_of(const QString& path) const;
    // The entry of that project whose recorded or opened form is `folder`,
    // usable or not; null when there is none.
    const OpenProject::Folder* folder_of(const QString& project_file, const QString& folder) const;
    // `path` under the opened form of its folder, rewritten under the
    // recorded form when rewriting it back gives `path` again; otherwise
    // unchanged.
    QString as_recorded(const QString& path) const;
    // `path` under the recorded form of its folder, rewritten under the
    // opened form; otherwise unchanged.
    QString as_opened(const QString& path) const;

    // Adds the project, or replaces the folders and name of the open one
    // with the same file (which keeps its place and clears not_stored).
    const OpenProject& add(const QString& project_file, const QStringList& folders, const QString& name);
    // Removes every project whose file is the same path.
    void close(const QString& project_file);
    // Edits the project file and the open project. A file that cannot be
    // written (NotWritten) keeps the edit in memory, marked not_stored; any
    // other failure changes nothing. NotFound when the project is not open.
    project::Error add_folder(const QString& project_file, const QString& folder);
    project::Error remove_folder(const QString& project_file, const QString& folder);
    project::Error rename(const QString& project_file, const QString& name);

    const std::vector<OpenProject>& items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    // The comparison keys of one usable folder, for the owner search.
    struct Match {
        QString recorded;
        QString opened;  // empty when it is the same key as `recorded`
        size_t project;
        size_t folder;
    };

    static std::vector<OpenProject::Folder> folder_entries(const QString& project_file, const QStringList& folders);
    // `base` when `rest` is empty; `base` + `rest` when `base` ends with
    // "/"; otherwise `base` + "/" + `rest`.
    static QString joined(const QString& base, const QString& rest);

    OpenProject* find_open(const QString& project_file);
    // Takes the folders and name of a folder edit's result; when the file
    // could not be written, `held` is the edit done in memory, and with
    // `last_unstored` its last folder is the one only held there.
    project::Error take_folder_edit(OpenProject& project, const project::Result& result, const QStringList& held,
                                    bool last_unstored);
    void set_folders(OpenProject& project, const QStringList& folders);
    void rebuild_matches();

    std::vector<OpenProject> items_;
    std::vector<Match> matches_;  // registry order
};

}  // namespace zun_app
