// The folders panel's tree view. With index widgets on the project rows,
// QAbstractItemView lays every row out again at each insertion or removal
// notice, to place the widgets: a listing that goes in as thirty notices
// into a folder of a million rows would lay them all out thirty times. This
// view places its index widgets once, after the layout the notices schedule.
#pragma once

#include <QTreeView>

namespace zun_app {

class FoldersTree : public QTreeView {
    Q_OBJECT

public:
    using QTreeView::QTreeView;
    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void updateEditorGeometries() override;

private:
    void layout_later();

    bool layout_due_ = false;
};

}  // namespace zun_app
