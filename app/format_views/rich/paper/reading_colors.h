// The four colours of the reading sheet in the current theme.
#pragma once

#include <QColor>

namespace zun_app {

struct ThemeTokens;

struct ReadingColors {
    QColor paper;    // the sheet
    QColor ink;      // text on it
    QColor ink_dim;  // secondary text on it
    QColor canvas;   // around the sheet
};

ReadingColors reading_colors(const ThemeTokens& tokens);

}  // namespace zun_app
