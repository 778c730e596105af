// Replacing the TABs of one line of text with spaces up to the next tab stop.
#pragma once

#include <QString>

namespace zun_app {

// Each TAB becomes the spaces that reach the next multiple of `tab_width`
// columns (below 1 counts as 1); every other UTF-16 unit is one column.
QString expand_tabs(const QString& line, int tab_width);

}  // namespace zun_app
