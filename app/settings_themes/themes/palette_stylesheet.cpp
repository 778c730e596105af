#include "app/settings_themes/themes/palette_stylesheet.h"

#include <QBrush>

#include "app/settings_themes/themes/css_color.h"

namespace zun_app {

QPalette build_palette(const ThemeTokens& t) {
    QPalette palette;
    auto set = [&palette](QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& color) {
        palette.setBrush(group, role, QBrush(color, Qt::SolidPattern));
    };
    const QPalette::ColorGroup all = QPalette::All;
    set(all, QPalette::Window, t.chrome);
    set(all, QPalette::WindowText, t.text);
    set(all, QPalette::Base, t.bg);
    set(all, QPalette::AlternateBase, t.panel);
    set(all, QPalette::Text, t.text);
    set(all, QPalette::Button, t.chrome2);
    set(all, QPalette::ButtonText, t.text);
    set(all, QPalette::BrightText, t.accentText);
    set(all, QPalette::Highlight, t.sel);
    set(all, QPalette::HighlightedText, t.text);
    set(all, QPalette::ToolTipBase, t.overlay);
    set(all, QPalette::ToolTipText, t.text);
    set(all, QPalette::PlaceholderText, t.textFaint);
    set(all, QPalette::Link, t.accent);
    set(all, QPalette::Mid, t.border);
    set(all, QPalette::Dark, t.borderStrong);
    set(QPalette::Disabled, QPalette::Text, t.textFaint);
    set(QPalette::Disabled, QPalette::WindowText, t.textFaint);
    set(QPalette::Disabled, QPalette::ButtonText, t.textFaint);
    return palette;
}

QString build_stylesheet(const ThemeTokens& t) {
    static const QString kTemplate = QStringLiteral(
        "QMenu { background:%1; color:%2; border:1px solid %3; }"
        "QMenu::item:selected { background:%4; }"
        "QMenu::item:disabled { color:%11; background:transparent; }"
        "QMenuBar { background:%5; color:%2; }"
        "QMenuBar::item:selected { background:%4; }"
        "QMenuBar::item:disabled { color:%11; }"
        "QToolBar { background:%5; border:0; }"
        "QStatusBar { background:%5; color:%6; }"
        "QLineEdit { background:%7; color:%2; border:1px solid %3; border-radius:%8px; }"
        "QLineEdit:focus { border:1px solid %9; }"
        "QScrollBar::handle { background:%10; border-radius:%8px; }"
        "QTabBar::tab { background:%5; color:%6; padding:4px 10px; }"
        "QTabBar::tab:selected { background:%1; color:%2; }");
    // One multi-argument fill: "%10" is placeholder ten, and no filled-in
    // text is scanned for placeholders again. A disabled item takes the
    // palette's disabled colour and no hover, so it never looks enabled.
    return kTemplate.arg(css_rgba(t.overlay), css_rgba(t.text), css_rgba(t.border), css_rgba(t.accentDim),
                         css_rgba(t.chrome), css_rgba(t.textDim), css_rgba(t.bg), QString::number(t.radius),
                         css_rgba(t.accent), css_rgba(t.scroll), css_rgba(t.textFaint));
}

}  // namespace zun_app
