#include "app/format_views/rich/paper/reading_colors.h"

#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

ReadingColors reading_colors(const ThemeTokens& tokens) {
    return {tokens.sheet, tokens.sheetInk, tokens.sheetInkDim, tokens.sheetCanvas};
}

}  // namespace zun_app
