// How the standard Qt widgets (menus, bars, line edits, scroll bars, tab
// bars, item views) take the theme: an application palette and a style
// sheet for the top-level windows, both built from the active tokens.
#pragma once

#include <QPalette>
#include <QString>

#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

// The application's current default palette with the theme's colour roles
// set as solid brushes; Light, Midlight, Shadow and LinkVisited stay.
QPalette build_palette(const ThemeTokens& tokens);

// The style sheet for parentless top-level windows.
QString build_stylesheet(const ThemeTokens& tokens);

}  // namespace zun_app
