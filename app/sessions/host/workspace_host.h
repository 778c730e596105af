// What the document roads and the session restore ask of a window's folders
// and projects: a project file goes to the projects, a folder becomes a
// root, the folders a batch added may be offered to the virus scanner's
// exclusions, and a project's folder becomes the active root.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app {

class WorkspaceHost {
public:
    virtual ~WorkspaceHost() = default;

    // True when the project is open in the window afterwards.
    virtual bool open_project(const QString& project_file) = 0;
    // Adds `folder` (absolute and clean) as a root of the folders panel.
    virtual void add_root(const QString& folder) = 0;
    virtual void exclude_added_from_defender(const QStringList& folders) = 0;
    // Makes the project's root that is `folder` (or else its first root) the
    // active root; the root made active, empty when none.
    virtual QString activate_folder_of(const QString& project_file, const QString& folder) = 0;
};

}  // namespace zun_app
