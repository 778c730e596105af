#include "app/projects/project/open_projects.h"

#include "app/projects/project/project_paths.h"

namespace zun_app {

namespace {

// The length of `folder` when it is `path` or a parent of it, else -1.
qsizetype holding_length(const QString& folder, const QString& path) {
    if (folder.isEmpty()) return -1;
    const QString f = comparable_path(folder);
    const QString p = comparable_path(path);
    const Qt::CaseSensitivity cs = kPathsFoldCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (p.compare(f, cs) == 0) return f.size();
    const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
    return p.startsWith(prefix, cs) ? f.size() : -1;
}

}  // namespace

const OpenProject* OpenProjects::find(const QString& project_file) const {
    for (const OpenProject& project : items_) {
        if (same_path(project.project_file, project_file)) return &project;
    }
    return nullptr;
}

QString OpenProjects::owner_of(const QString& path) const {
    if (owner_override_) return owner_override_(path);
    QString owner;
    qsizetype best = -1;
    for (const OpenProject& project : items_) {
        for (const OpenProject::Folder& folder : project.folders) {
            if (folder.unreachable) continue;
            const qsizetype length = std::max(holding_length(folder.recorded, path), holding_length(folder.opened, path));
            if (length > best) {
                best = length;
                owner = project.project_file;
            }
        }
    }
    return owner;
}

}  // namespace zun_app
