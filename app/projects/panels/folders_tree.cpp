#include "app/projects/panels/folders_tree.h"

namespace zun_app {

void FoldersTree::layout_later() {
    layout_due_ = true;
    scheduleDelayedItemsLayout();
}

void FoldersTree::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid() || isExpanded(parent)) layout_later();
    QTreeView::rowsInserted(parent, start, end);
}

void FoldersTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    layout_later();
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void FoldersTree::updateEditorGeometries() {
    if (layout_due_) return;  // the layout to come places them
    QTreeView::updateEditorGeometries();
}

void FoldersTree::doItemsLayout() {
    layout_due_ = false;
    QTreeView::doItemsLayout();
}

}  // namespace zun_app
