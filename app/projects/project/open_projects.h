// The projects open in one window, in opening order.
//
// Stand-in: projects cannot be opened yet, so the list stays empty: `find`
// finds nothing and no file has an owner.
#pragma once

#include <QString>
#include <QStringList>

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
    // The root of the open project that holds `path`, or empty.
    QString owner_of(const QString& path) const;

    const std::vector<OpenProject>& items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<OpenProject> items_;
};

}  // namespace zun_app
