#include "app/editor_tab/find/find_bar_style.h"

#include "app/settings_themes/themes/css_color.h"

namespace zun_app {

QString find_bar_stylesheet(const ThemeTokens& tokens) {
    static const QString kTemplate = QStringLiteral(
        "QWidget#findBar { background:%1; border-top:1px solid %2; }"
        "QToolButton#findToggle { border:1px solid %3; border-radius:4px; background:transparent; color:%4; "
        "font-family:%5; font-weight:600; font-size:12px; }"
        "QToolButton#findToggle:checked { border-color:%6; background:%7; color:%6; }"
        "QToolButton#findClose { border:none; background:transparent; }"
        "QToolButton#findClose:hover { background:%7; }"
        "QToolButton#findChevron { border:none; background:transparent; }"
        "QToolButton#findChevron::menu-indicator { image:none; }"
        "QFrame#findField { background:%8; border:1px solid %2; border-radius:4px; }"
        "QLineEdit#findEdit { border:none; background:transparent; color:%9; font-family:%5; font-size:13px; }"
        "QPushButton#barBtn { border:1px solid %2; border-radius:4px; background:%10; color:%9; "
        "padding:0 14px; min-width:78px; }"
        "QPushButton#barBtn:hover { background:%7; }");
    // One pass over the template, so that no value is read as a placeholder.
    return kTemplate.arg(tokens.chrome2.name(), css_rgba(tokens.borderStrong), css_rgba(tokens.border),
                         tokens.textDim.name(), tokens.mono, tokens.accent.name(), css_rgba(tokens.accentDim),
                         tokens.bg.name(), tokens.text.name(), tokens.elevated.name());
}

}  // namespace zun_app
