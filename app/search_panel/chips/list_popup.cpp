#include "app/search_panel/chips/list_popup.h"

#include <QListWidget>
#include <QWidget>

#include <algorithm>

namespace zun_app {

void show_list_popup_under(QWidget* popup, QListWidget* list, QWidget* anchor, int max_list_height, int min_width) {
    int rows_height = 0;
    for (int row = 0; row < list->count(); ++row) rows_height += std::max(0, list->sizeHintForRow(row));
    list->setFixedHeight(std::min(rows_height, max_list_height) + 2);
    popup->setFixedWidth(std::max(anchor->width(), min_width));
    popup->adjustSize();
    popup->move(anchor->mapToGlobal(QPoint(0, anchor->height() + 2)));
    popup->show();
}

}  // namespace zun_app
