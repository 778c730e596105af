// The look of the find bar, built from the theme tokens.
#pragma once

#include <QString>

#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

// The bar's style sheet: its background and top border, the toggles, the
// close button and chevrons, the field frames and line edits, the buttons.
QString find_bar_stylesheet(const ThemeTokens& tokens);

}  // namespace zun_app
