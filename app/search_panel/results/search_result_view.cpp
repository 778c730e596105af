#include "app/search_panel/results/search_result_view.h"

#include <QScrollBar>

#include <algorithm>

#include "app/search_panel/results/search_result_delegate.h"

namespace zun_app {

std::pair<int, int> SearchResultView::rows_on_screen() const {
    constexpr int kLowest = std::min(SearchResultDelegate::kFileRowHeight, SearchResultDelegate::kLineRowHeight);
    const int first = std::max(0, verticalScrollBar()->value());
    const int shown = viewport()->height() / kLowest + 1;
    return {first, first + shown};
}

void SearchResultView::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                   const QList<int>& roles) {
    const bool one_level_range = top_left.isValid() && bottom_right.isValid() && !top_left.parent().isValid() &&
                                 !bottom_right.parent().isValid() && top_left.row() <= bottom_right.row();
    if (!one_level_range || verticalScrollMode() != ScrollPerItem) {
        QTreeView::dataChanged(top_left, bottom_right, roles);
        return;
    }
    const auto [first, last] = rows_on_screen();
    const int top = std::max(top_left.row(), first);
    const int bottom = std::min(bottom_right.row(), last);
    if (top > bottom) return;
    QAbstractItemModel* const items = model();
    QTreeView::dataChanged(items->index(top, top_left.column()), items->index(bottom, bottom_right.column()), roles);
}

}  // namespace zun_app
