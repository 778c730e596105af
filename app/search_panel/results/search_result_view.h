// The tree view of the find-in-files result list. Its rows are of two
// heights, so QTreeView finds a row's place by adding up the heights of the
// rows above it from the top of the screen: a change announced over
// thousands of rows below the screen (texts arriving for the loaded window)
// would cost the square of their number on the GUI thread. This view passes
// on only the part of a change that can be on screen; rows off screen are
// read afresh when they scroll in, and their heights never change without a
// relayout. One-level models scrolled per item only.
#pragma once

#include <QTreeView>

#include <utility>

namespace zun_app {

class SearchResultView : public QTreeView {
    Q_OBJECT

public:
    using QTreeView::QTreeView;

    // The rows [first, last] that can be on screen now: from the top item on
    // as many as the viewport holds at the lowest row height, one more for a
    // row cut at the bottom. Known without laying the rows out.
    std::pair<int, int> rows_on_screen() const;

protected:
    void dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                     const QList<int>& roles = QList<int>()) override;
};

}  // namespace zun_app
