// The context menu of a tree row: actions on the root folder the row lies in.
#include <QMenu>
#include <QTreeView>

#include <algorithm>

#include "app/projects/panels/project_tree_panel.h"

namespace zun_app {

QList<ProjectTreePanel::RowActionEntry> ProjectTreePanel::row_actions(const QString& root,
                                                                      const QString& project) const {
    QList<RowActionEntry> entries;
    const bool listed = project.isEmpty() ? model_->roots().contains(root) : model_->project_roots(project).contains(root);
    if (listed && root != model_->active_root())
        entries.append({RowActionEntry::MakeActive, tr("Make Active Folder"), {}, {}});
    if (project.isEmpty()) {
        for (const QString& file : model_->section_ids()) {
            if (model_->section_lists(file, root)) continue;
            entries.append({RowActionEntry::AddToProject, tr("Add Folder to Project"), file, model_->section_name(file)});
        }
        entries.append({RowActionEntry::RemoveFolder, tr("Remove Folder"), {}, {}});
    } else {
        entries.append({RowActionEntry::RemoveFromProject, tr("Remove Folder from Project"), project, {}});
    }
    return entries;
}

void ProjectTreePanel::fill_row_menu(QMenu* menu, const QList<RowActionEntry>& entries) const {
    const auto joins = std::count_if(entries.begin(), entries.end(),
                                     [](const RowActionEntry& e) { return e.kind == RowActionEntry::AddToProject; });
    QMenu* projects = nullptr;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RowActionEntry& entry = entries[i];
        const bool removal = entry.kind == RowActionEntry::RemoveFromProject || entry.kind == RowActionEntry::RemoveFolder;
        if (removal && !menu->actions().isEmpty()) menu->addSeparator();
        QAction* action = nullptr;
        if (entry.kind == RowActionEntry::AddToProject && joins >= 2) {
            if (projects == nullptr) projects = menu->addMenu(entry.text);
            action = projects->addAction(QString(entry.project_name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        } else {
            action = menu->addAction(entry.text);
        }
        action->setData(static_cast<int>(i));
    }
}

void ProjectTreePanel::show_context_menu(const QPoint& position) {
    const QModelIndex index = tree_->indexAt(position);
    if (!index.isValid()) return;
    QModelIndex top = index;
    while (top.parent().isValid()) top = top.parent();
    if (!top.data(MultiRootFileModel::IsRootRole).toBool()) return;
    const QString root = model_->root_for_index(index);
    const QList<RowActionEntry> entries = row_actions(root, model_->section_for_index(index));
    if (entries.isEmpty()) return;
    QMenu menu(this);
    fill_row_menu(&menu, entries);
    const QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(position));
    if (chosen == nullptr || !chosen->data().isValid()) return;
    const int at = chosen->data().toInt();
    if (at >= 0 && at < entries.size()) run_row_action(entries[at], root);
}

void ProjectTreePanel::run_row_action(const RowActionEntry& entry, const QString& root) {
    switch (entry.kind) {
    case RowActionEntry::MakeActive:
        set_active_root(root);
        break;
    case RowActionEntry::AddToProject:
        emit addFolderToProjectRequested(entry.project, root);
        break;
    case RowActionEntry::ExcludeFromDefender:
        emit excludeFromDefenderRequested(root);
        break;
    case RowActionEntry::RemoveFromProject:
        emit removeFolderFromProjectRequested(entry.project, root);
        break;
    case RowActionEntry::RemoveFolder:
        remove_root(root);
        break;
    default:
        break;
    }
}

}  // namespace zun_app
