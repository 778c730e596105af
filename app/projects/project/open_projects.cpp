#include "app/projects/project/open_projects.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

#include "app/projects/project/project_paths.h"

namespace zun_app {

namespace {

// The length of the folder key `folder` when it is the path key `path` or a
// parent of it, else -1. The two characters around the end of `folder` are
// checked first: they turn most folders down without a full comparison.
qsizetype match_length(QStringView path, const QString& folder) {
    const qsizetype n = folder.size();
    if (n == 0 || n > path.size()) return -1;
    const bool folder_ends_with_slash = folder.back() == QLatin1Char('/');
    if (n < path.size() && !folder_ends_with_slash && path[n] != QLatin1Char('/')) return -1;
    if (path[n - 1] != folder.back()) return -1;
    return path.startsWith(folder) ? n : -1;
}

// True when `path` is `form` or lies under it, compared exactly.
bool begins_with_form(const QString& path, const QString& form) {
    if (form.isEmpty() || !path.startsWith(form)) return false;
    return path.size() == form.size() || form.endsWith(QLatin1Char('/')) || path[form.size()] == QLatin1Char('/');
}

}  // namespace

const OpenProject* OpenProjects::find(const QString& project_file) const {
    for (const OpenProject& project : items_) {
        if (same_path(project.file, project_file)) return &project;
    }
    return nullptr;
}

OpenProject* OpenProjects::find_open(const QString& project_file) {
    return const_cast<OpenProject*>(std::as_const(*this).find(project_file));
}

OpenProjects::Holder OpenProjects::holder_of(const QString& path) const {
    const QString key = path_key(path);
    const Match* best = nullptr;
    qsizetype best_length = -1;
    for (const Match& match : matches_) {
        const qsizetype length = std::max(match_length(key, match.recorded), match_length(key, match.opened));
        if (length > best_length) {
            best_length = length;
            best = &match;
        }
    }
    if (best == nullptr) return {};
    const OpenProject& project = items_[best->project];
    return {&project, &project.folders[best->folder]};
}

QString OpenProjects::owner_of(const QString& path) const {
    const Holder holder = holder_of(path);
    return holder ? holder.project->file : QString();
}

const OpenProject::Folder* OpenProjects::folder_of(const QString& project_file, const QString& folder) const {
    const OpenProject* project = find(project_file);
    if (project == nullptr) return nullptr;
    for (const OpenProject::Folder& entry : project->folders) {
        if (same_path(entry.recorded, folder) || same_path(entry.opened, folder)) return &entry;
    }
    return nullptr;
}

QString OpenProjects::as_opened(const QString& path) const {
    const Holder holder = holder_of(path);
    if (!holder) return path;
    const QString clean = clean_path(path);
    for (qsizetype i = 0; i <= clean.size(); ++i) {
        const bool at_end = i == clean.size();
        if (!at_end && clean[i] != QLatin1Char('/')) continue;
        const QString& recorded = holder.folder->recorded;
        if (same_path(clean.left(i), recorded) || (!at_end && same_path(clean.left(i + 1), recorded))) {
            return joined(holder.folder->opened, at_end ? QString() : clean.mid(i + 1));
        }
    }
    return path;
}

QString OpenProjects::as_recorded(const QString& path) const {
    const Holder holder = holder_of(path);
    if (!holder) return path;
    const OpenProject::Folder& folder = *holder.folder;
    if (begins_with_form(path, folder.recorded)) return path;
    if (!begins_with_form(path, folder.opened)) return path;
    QString rest = path.mid(folder.opened.size());
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    const QString candidate = joined(folder.recorded, rest);
    const QString base = base_dir_of(holder.project->file);
    const QString back = from_portable_path(base, to_portable_path(base, candidate));
    return as_opened(back) == path ? candidate : path;
}

const OpenProject& OpenProjects::add(const QString& project_file, const QStringList& folders, const QString& name) {
    const QString file = QFileInfo(project_file).absoluteFilePath();
    OpenProject* project = find_open(file);
    if (project == nullptr) {
        items_.push_back({file, {}, {}, false});
        project = &items_.back();
    }
    project->name = name;
    project->not_stored = false;
    set_folders(*project, folders);
    return *project;
}

void OpenProjects::close(const QString& project_file) {
    const auto gone = std::remove_if(items_.begin(), items_.end(),
                                     [&](const OpenProject& project) { return same_path(project.file, project_file); });
    if (gone == items_.end()) return;
    items_.erase(gone, items_.end());
    rebuild_matches();
}

project::Error OpenProjects::add_folder(const QString& project_file, const QString& folder) {
    OpenProject* project = find_open(project_file);
    if (project == nullptr) return project::Error::NotFound;
    const project::Result result = project::add_folder(project->file, folder);
    QStringList held = result.folders;
    if (result.error == project::Error::NotWritten) held.append(folder);
    return take_folder_edit(*project, result, held, true);
}

project::Error OpenProjects::remove_folder(const QString& project_file, const QString& folder) {
    OpenProject* project = find_open(project_file);
    if (project == nullptr) return project::Error::NotFound;
    const project::Result result = project::remove_folder(project->file, folder);
    QStringList held = result.folders;
    if (result.error == project::Error::NotWritten)
        held.removeIf([&](const QString& present) { return same_path(present, folder); });
    return take_folder_edit(*project, result, held, false);
}

project::Error OpenProjects::take_folder_edit(OpenProject& project, const project::Result& result,
                                              const QStringList& held, bool last_unstored) {
    const bool kept_in_memory = result.error == project::Error::NotWritten;
    if (!result.ok() && !kept_in_memory) return result.error;
    project.folders = folder_entries(project.file, held);
    if (kept_in_memory && last_unstored && !project.folders.empty()) project.folders.back().not_stored = true;
    project.name = result.name;
    project.not_stored = kept_in_memory;
    rebuild_matches();
    return result.error;
}

project::Error OpenProjects::rename(const QString& project_file, const QString& name) {
    OpenProject* project = find_open(project_file);
    if (project == nullptr) return project::Error::NotFound;
    const project::Result result = project::set_name(project->file, name);
    if (result.ok()) project->name = result.name;
    return result.error;
}

std::vector<OpenProject::Folder> OpenProjects::folder_entries(const QString& project_file, const QStringList& folders) {
    std::vector<OpenProject::Folder> entries;
    entries.reserve(static_cast<size_t>(folders.size()));
    for (const QString& folder : folders) {
        OpenProject::Folder entry;
        entry.recorded = folder;
        entry.unreachable = reach_of(project_file, folder) != 0;
        entry.opened = entry.unreachable ? folder : canonical_path(folder);
        entries.push_back(entry);
    }
    return entries;
}

QString OpenProjects::joined(const QString& base, const QString& rest) {
    if (rest.isEmpty()) return base;
    return base.endsWith(QLatin1Char('/')) ? base + rest : base + QLatin1Char('/') + rest;
}

void OpenProjects::set_folders(OpenProject& project, const QStringList& folders) {
    project.folders = folder_entries(project.file, folders);
    rebuild_matches();
}

void OpenProjects::rebuild_matches() {
    matches_.clear();
    for (size_t p = 0; p < items_.size(); ++p) {
        const std::vector<OpenProject::Folder>& folders = items_[p].folders;
        for (size_t f = 0; f < folders.size(); ++f) {
            if (!folders[f].usable()) continue;
            Match match{path_key(folders[f].recorded), path_key(folders[f].opened), p, f};
            if (match.opened == match.recorded) match.opened.clear();
            matches_.push_back(std::move(match));
        }
    }
}

}  // namespace zun_app
