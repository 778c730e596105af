// The search roots of a window: every root of its folders panel with the
// rules of all projects, in any window, that hold the folder, registered at
// the file-table service and handed to the find-in-files panel with the
// file sets its filter menu offers.
#include <QHash>
#include <QMainWindow>

#include <memory>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/chips/search_filter.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/project_rule.h"
#include "app/search_panel/rules/project_search.h"
#include "app/search_panel/rules/search_root_rules.h"
#include "app/shell/plugins/plugins_binding.h"
#include "app/shell/projects/window_projects.h"

namespace zun_app {

namespace {

FilterSetItem item_of(const file_sets::UserSet& set) { return {set.name, set.name, set.patterns}; }

}  // namespace

// The panel shows a folder that several projects hold once, in the first
// of their sections; every one of them still holds it as a search root.
QStringList WindowProjects::panel_roots_of(const OpenProject& project) const {
    QStringList held;
    if (folders_ == nullptr) return held;
    const QStringList roots = folders_->roots();
    for (const OpenProject::Folder& folder : project.folders) {
        if (!folder.usable()) continue;
        for (const QString& root : roots) {
            if ((same_path(root, folder.recorded) || same_path(root, folder.opened)) && !held.contains(root))
                held.append(root);
        }
    }
    return held;
}

QHash<QString, QStringList> WindowProjects::projects_of_roots() {
    QHash<QString, QStringList> projects;
    for (const WindowProjects* window : std::as_const(all())) {
        if (window->folders_ == nullptr || window->closing()) continue;
        for (const OpenProject& project : window->open_projects_.items()) {
            for (const QString& folder : window->panel_roots_of(project)) {
                QStringList& files = projects[folder];
                files = merge_project_files(files, QStringList{project.file});
            }
        }
    }
    return projects;
}

void WindowProjects::sync_search_roots() {
    FindInFilesDock* panel = find_in_files();
    if (panel == nullptr || folders_ == nullptr) return;
    const QString current = folders_->current_project();
    const OpenProject* current_open = open_projects_.find(current);
    const QStringList roots = folders_->roots();
    panel->set_folders(folders_->active_root(), roots, current.isEmpty() ? QStringList() : folders_->project_roots(current),
                       current_open != nullptr ? current_open->name : QString(), current);
    if (closing()) return;

    QHash<QString, QString> window_projects;
    for (const OpenProject& project : open_projects_.items()) {
        for (const QString& folder : panel_roots_of(project)) window_projects.insert(folder, project.file);
    }
    const QHash<QString, QStringList> projects_of_root = projects_of_roots();
    QHash<QString, std::shared_ptr<const editor::RootRules>> fallback;
    QHash<QString, QList<ProjectRule>> project_rules;
    QList<FileTableService::Root> registered;
    // Roots held by the same projects have the same rules: each set of
    // projects is read once per sync.
    QHash<QStringList, std::shared_ptr<const editor::RootRules>> rules_of_projects;
    QHash<QStringList, QList<ProjectRule>> summaries_of_projects;
    for (const QString& root : roots) {
        const QStringList projects = projects_of_root.value(root);
        auto known = rules_of_projects.constFind(projects);
        if (known == rules_of_projects.cend()) known = rules_of_projects.insert(projects, root_rules_for(projects));
        const std::shared_ptr<const editor::RootRules>& rules = known.value();
        fallback.insert(root, rules);
        registered.append({root, window_projects.value(root), rules});
        if (projects.isEmpty()) continue;
        auto summary = summaries_of_projects.constFind(projects);
        if (summary == summaries_of_projects.cend())
            summary = summaries_of_projects.insert(projects, project_rules_for(projects));
        project_rules.insert(root, summary.value());
    }
    // No root goes out before the "documents" set has its patterns: the
    // set's refresh syncs every window again.
    if (!PluginsBinding::document_set_ready()) return;
    panel->set_fallback_rules(std::move(fallback));
    panel->set_project_rules(project_rules);
    push_filter_sets(projects_of_root);
    FileTableService::instance().set_roots(&window_, registered);
}

void WindowProjects::sync_all_search_roots() {
    for (WindowProjects* window : QList<WindowProjects*>(all())) window->sync_search_roots();
}

// A folder several projects share offers the sets of the first of them,
// in sorted order, only.
void WindowProjects::push_filter_sets(const QHash<QString, QStringList>& projects_of_root) {
    FindInFilesDock* panel = find_in_files();
    if (panel == nullptr || folders_ == nullptr) return;
    FilterSetGroups groups;
    for (const file_sets::BuiltIn& set : file_sets::built_ins()) {
        (set.group == 0 ? groups.languages : groups.purpose).append({set.id, file_sets::display_name(set), set.patterns});
    }
    for (const file_sets::UserSet& set : file_sets::user_sets()) groups.yours.append(item_of(set));

    auto own_sets = std::make_shared<QHash<QString, QList<file_sets::UserSet>>>();
    QHash<QString, QList<FilterSetItem>> project_sets;
    QHash<QString, QList<file_sets::UserSet>> sets_of_project;
    for (const QString& root : folders_->roots()) {
        const QStringList projects = projects_of_root.value(root);
        if (projects.isEmpty()) continue;
        auto known = sets_of_project.constFind(projects.front());
        if (known == sets_of_project.cend())
            known = sets_of_project.insert(projects.front(), project_search::load(projects.front()).rules.file_sets);
        own_sets->insert(root, known.value());
        QList<FilterSetItem>& items = project_sets[root];
        for (const file_sets::UserSet& set : known.value()) items.append(item_of(set));
    }
    panel->set_filter_sets(groups);
    panel->set_project_sets(project_sets);
    panel->set_set_resolver([own_sets](const QString& root, const QStringList& ids) {
        return file_sets::expand(ids, {}, own_sets->value(root));
    });
}

}  // namespace zun_app
