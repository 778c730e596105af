// The folders panel's style sheet, filled from the theme tokens.
#pragma once

#include <QString>

#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

QString folders_stylesheet(const ThemeTokens& tokens);

// The project names' font, 12.5 pixels at weight 600: set on the labels in
// code, since Qt 6.4's style sheets drop a fractional pixel size.
inline constexpr double kProjectNamePixels = 12.5;
inline constexpr int kProjectNameWeight = 600;

}  // namespace zun_app
