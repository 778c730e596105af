// Dragging a free folder onto a project: each project owns a band of the
// panel, and the drop zone covers the band the folder would join.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QTreeView>

#include <algorithm>

#include "app/projects/panels/project_tree_panel.h"

namespace zun_app {

namespace {

constexpr int kZoneInset = 4;

}  // namespace

ProjectTreePanel::DropTarget ProjectTreePanel::drop_target_at(int y) const {
    const int separator = model_->separator_row();
    const QStringList projects = model_->section_ids();
    if (separator < 0 || projects.isEmpty()) return {};
    const QRect tree = tree_->geometry();
    const auto row_top = [&](int row) {
        const QRect rect = tree_->visualRect(model_->index(row, 0));
        const int top = tree_->viewport()->mapTo(this, rect.topLeft()).y();
        return std::clamp(top, tree.top(), tree.bottom());
    };
    for (qsizetype k = 0; k < projects.size(); ++k) {
        const int upper = k == 0 ? head_->geometry().bottom() + 1 : row_top(model_->header_row(projects[k]));
        const int lower = k + 1 < projects.size() ? row_top(model_->header_row(projects[k + 1])) : row_top(separator);
        if (y < lower && (k == 0 || y >= upper))
            return {projects[k], QRect(kZoneInset, upper, width() - 2 * kZoneInset, std::max(lower - upper, 0))};
    }
    return {};
}

bool ProjectTreePanel::track_drag(const QPoint& position) {
    const auto refuse = [this] {
        drop_zone_->hide();
        return false;
    };
    if (dragged_folder_.isEmpty()) return refuse();
    const DropTarget target = drop_target_at(position.y());
    if (target.project.isEmpty()) return refuse();
    if (model_->section_lists(target.project, dragged_folder_)) return refuse();
    auto cached = join_cache_.constFind(target.project);
    if (cached == join_cache_.constEnd()) {
        const bool yes = !add_to_project_check_ || add_to_project_check_(target.project, dragged_folder_);
        cached = join_cache_.insert(target.project, yes);
    }
    if (!*cached) return refuse();
    drop_zone_->setGeometry(target.zone);
    drop_zone_->raise();
    drop_zone_->show();
    return true;
}

void ProjectTreePanel::end_drag() {
    dragged_folder_.clear();
    join_cache_.clear();
    drop_zone_->hide();
}

void ProjectTreePanel::dragEnterEvent(QDragEnterEvent* event) {
    end_drag();
    const QString folder = MultiRootFileModel::dragged_folder(event->mimeData());
    if (folder.isEmpty() || !model_->free_roots().contains(folder) || !model_->can_join_project(folder)) {
        event->ignore();
        return;
    }
    dragged_folder_ = folder;
    track_drag(event->position().toPoint());
    event->acceptProposedAction();
}

void ProjectTreePanel::dragMoveEvent(QDragMoveEvent* event) {
    if (track_drag(event->position().toPoint())) {
        event->setDropAction(event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
}

void ProjectTreePanel::dragLeaveEvent(QDragLeaveEvent*) { end_drag(); }

void ProjectTreePanel::dropEvent(QDropEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool taken = track_drag(at);
    const QString folder = dragged_folder_;
    const QString project = taken ? drop_target_at(at.y()).project : QString();
    end_drag();
    if (!taken) {
        event->ignore();
        return;
    }
    event->setDropAction(event->proposedAction());
    event->accept();
    emit addFolderToProjectRequested(project, folder);
}

}  // namespace zun_app
