// The projects open in one window, in opening order.
//
// Stand-in: projects cannot be opened yet, so the list stays empty: `find`
// finds nothing, and no file has an owner unless a test sets the answer of
// `owner_of` with `set_owner_of`.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zun_app {

struct OpenProject {
    struct Folder {
        QString recorded;  // as written in the project file
        QString opened;    // as opened
        bool unreachable = false;
    };
    QString project_file;
    QString name;
    std::vector<Folder> folders;
};

class OpenProjects {
public:
    // The open project with this project file (same path), or null.
    const OpenProject* find(const QString& project_file) const;
    // The project file of the open project whose folder (the longest, in
    // either form) holds `path`; ties go to the earlier project; empty when
    // none does.
    QString owner_of(const QString& path) const;
    // Replaces the answer of owner_of (tests); an empty function restores it.
    void set_owner_of(std::function<QString(const QString& path)> owner_of) { owner_override_ = std::move(owner_of); }

    // Interim stand-in (replaced by the recovery work): the two path forms
    // and the folder lookup, over the (so far always empty) list.
    // The folder of that project equal to `folder` in either form, or null.
    const OpenProject::Folder* folder_of(const QString& project_file, const QString& folder) const;
    // A path under a folder opened under another path, in the recorded form
    // (when converting back gives the same path); otherwise unchanged.
    QString as_recorded(const QString& path) const;
    // A path in recorded form, rewritten under the opened form of its folder.
    QString as_opened(const QString& path) const;

    const std::vector<OpenProject>& items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<OpenProject> items_;
    std::function<QString(const QString&)> owner_override_;
};

}  // namespace zun_app
