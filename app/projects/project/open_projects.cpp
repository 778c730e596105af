#include "app/projects/project/open_projects.h"

#include <QDir>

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

namespace {

// `path` moved from under `from` to under `to`; empty when it is not under `from`.
QString rebase(const QString& path, const QString& from, const QString& to) {
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(from);
    if (clean == base) return QDir::cleanPath(to);
    if (!clean.startsWith(base + QLatin1Char('/'))) return {};
    return QDir::cleanPath(to) + clean.mid(base.size());
}

}  // namespace

const OpenProject::Folder* OpenProjects::folder_of(const QString& project_file, const QString& folder) const {
    const OpenProject* project = find(project_file);
    if (project == nullptr) return nullptr;
    for (const OpenProject::Folder& entry : project->folders) {
        if (same_path(entry.recorded, folder) || same_path(entry.opened, folder)) return &entry;
    }
    return nullptr;
}

QString OpenProjects::as_recorded(const QString& path) const {
    for (const OpenProject& project : items_) {
        for (const OpenProject::Folder& folder : project.folders) {
            if (folder.recorded == folder.opened) continue;
            const QString recorded = rebase(path, folder.opened, folder.recorded);
            if (!recorded.isEmpty() && rebase(recorded, folder.recorded, folder.opened) == QDir::cleanPath(path))
                return recorded;
        }
    }
    return path;
}

QString OpenProjects::as_opened(const QString& path) const {
    for (const OpenProject& project : items_) {
        for (const OpenProject::Folder& folder : project.folders) {
            const QString opened = rebase(path, folder.recorded, folder.opened);
            if (!opened.isEmpty()) return opened;
        }
    }
    return path;
}

}  // namespace zun_app
