// The panel's look: three style-sheet templates and the chips' sheet filled
// from the theme tokens, and the icons drawn in theme colours.
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

#include "app/search_panel/chips/search_token.h"
#include "app/search_panel/history/search_history_menu.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/panel/search_strip.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

QColor with_alpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// The head row, query row, toggles, status line, scroll tip and list.
QString panel_qss(const ThemeTokens& t, const QString& mono) {
    static const QString kTemplate = QStringLiteral(
        "QWidget#searchHeadRow { background:%2; }"
        "QToolButton#collapseAll, QToolButton#fragmentMode { border:none; border-radius:4px; }"
        "QToolButton#collapseAll:hover, QToolButton#fragmentMode:hover, QToolButton#fragmentMode:checked "
        "{ background:%8; }"
        "QLabel#scrollTip { background:%12; color:%7; border:1px solid %13; border-radius:4px; padding:3px 7px; "
        "font-family:%4; font-size:11px; }"
        "QLabel#searchHead { color:%1; background:%2; padding:8px 10px; font-size:11px; font-weight:600; "
        "letter-spacing:0.6px; }"
        "QLabel#searchMeta { color:%3; font-family:%4; font-size:11px; }"
        "QFrame#searchField { background:%5; border:1px solid %6; border-radius:4px; }"
        "QFrame#searchField[error=\"true\"] { border-color:%11; }"
        "QLineEdit#searchEdit { border:none; background:transparent; color:%7; font-family:%4; font-size:12px; }"
        "QToolButton#findToggle { border:none; border-radius:4px; background:transparent; color:%3; "
        "font-family:%4; font-weight:600; font-size:11px; }"
        "QToolButton#findToggle:checked { background:%8; color:%9; }"
        "QToolButton#findToggle:hover { background:%8; }"
        "QToolButton#stopButton { border:none; border-radius:4px; }"
        "QToolButton#stopButton:hover { background:%8; }"
        "QFrame#stopSeparator { background:%10; border:none; }"
        "QTreeView#searchResults { background:%2; border:none; border-top:1px solid %10; }");
    return kTemplate.arg(t.textDim.name(), t.panel.name(), t.textFaint.name(), mono, t.bg.name(),
                         css_rgba(t.borderStrong), t.text.name(), css_rgba(t.accentDim), t.accent.name(),
                         css_rgba(t.border), t.warn.name(), t.overlay.name(), css_rgba(t.borderStrong));
}

// The regex error, the chip row, the lock popup and the scope menu.
QString popup_qss(const ThemeTokens& t, const QString& mono) {
    static const QString kTemplate = QStringLiteral(
        "QLabel#regexError { color:%1; background:%2; font-family:%3; font-size:11px; padding:4px 8px; "
        "border:none; border-top:1px solid %1; }"
        "QFrame#tokenRow { border:none; border-top:1px solid %4; padding:5px 6px 6px 6px; background:transparent; }"
        "QFrame#lockPopup { background:%5; border:1px solid %6; border-radius:6px; }"
        "QLabel#lockHeader { color:%7; font-size:10.5px; font-weight:600; letter-spacing:0.6px; }"
        "QMenu#scopeMenu { background:%5; border:1px solid %6; border-radius:6px; padding:4px; }"
        "QMenu#scopeMenu::item { padding:5px 14px; color:%8; border-radius:4px; }"
        "QMenu#scopeMenu::item:selected { background:%9; }"
        "QMenu#scopeMenu::item:disabled { color:%7; font-size:10.5px; font-weight:600; }");
    return kTemplate.arg(t.warn.name(), css_rgba(with_alpha(t.warn, 31)), mono, css_rgba(t.border), t.overlay.name(),
                         css_rgba(t.borderStrong), t.textFaint.name(), t.text.name(), css_rgba(t.accentDim));
}

// The notices under the status line.
QString notice_qss(const ThemeTokens& t) {
    static const QString kTemplate = QStringLiteral(
        "QFrame[chipRole=\"warn\"] { background:%1; border:1px solid %2; border-radius:9px; }"
        "QFrame[chipRole=\"info\"] { background:%3; border:1px solid %4; border-radius:9px; }"
        "QLabel#chipText { background:transparent; border:none; color:%5; font-size:11px; }"
        "QLabel#chipMark { background:%6; color:%7; border:none; border-radius:6px; font-size:9px; "
        "font-weight:700; }"
        "QToolButton#chipAction { border:none; background:transparent; color:%8; font-size:11px; "
        "font-weight:600; padding:0 2px; }"
        "QToolButton#chipAction:hover { text-decoration:underline; }");
    return kTemplate.arg(css_rgba(with_alpha(t.warn, 31)), css_rgba(with_alpha(t.warn, 90)), css_rgba(t.accentDim),
                         css_rgba(t.border), t.text.name(), t.warn.name(), t.bg.name(), t.accent.name());
}

// A filled 9 x 9 square in the middle of a 22 x 22 icon.
QIcon stop_icon(const QColor& color, qreal ratio) {
    QPixmap pixmap(QSize(int(std::lround(22 * ratio)), int(std::lround(22 * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(QPoint(6, 6), QPoint(14, 14)), color);
    return QIcon(pixmap);
}

}  // namespace

void FindInFilesDock::apply_theme() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QString mono = css_font_families(tokens.mono);
    setStyleSheet(panel_qss(tokens, mono) + popup_qss(tokens, mono) + notice_qss(tokens) + token_qss(tokens));
    stop_->setIcon(stop_icon(tokens.textDim, devicePixelRatioF()));
    stop_->setIconSize(QSize(22, 22));
    strip_->set_color(tokens.accent);
    update_collapse_button();
    update_fragment_button();
    update_history_icon(history_menu_->isVisible());
    results_->viewport()->update();
}

}  // namespace zun_app
