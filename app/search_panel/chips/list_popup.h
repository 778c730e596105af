// Placing the search panel's list popups (the filter menu, the recent
// searches) under the field they belong to.
#pragma once

class QListWidget;
class QWidget;

namespace zun_app {

// Makes `list` as tall as its rows, at most `max_list_height`, plus its
// 2-pixel frame; makes `popup` as wide as `anchor`, at least `min_width`;
// and shows it 2 pixels under `anchor`.
void show_list_popup_under(QWidget* popup, QListWidget* list, QWidget* anchor, int max_list_height, int min_width);

}  // namespace zun_app
