#include "app/projects/project/open_projects.h"

namespace zun_app {

const OpenProject* OpenProjects::find(const QString& project_file) const {
    for (const OpenProject& project : items_) {
        if (project.project_file == project_file) return &project;
    }
    return nullptr;
}

QString OpenProjects::owner_of(const QString&) const { return {}; }

}  // namespace zun_app
