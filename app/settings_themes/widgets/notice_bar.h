// What the notice bars built from Qt widgets (external change, recovery)
// share: the row they lay out, the plain-text message label, the flat
// help button, and the style sheet with its faint warning background.
#pragma once

#include <QString>

#include "app/settings_themes/themes/theme_tokens.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace zun_app {

// The bar's horizontal row: margins 12, 6, 12, 6, spacing 10. Also marks
// the bar so that its style sheet's background is painted.
QHBoxLayout* notice_bar_row(QWidget* bar);

// Plain text (texts carry file names, never markup), expanding across.
void prepare_notice_label(QLabel* label);

// A flat, link-like button with the pointing hand, named `object_name`.
QPushButton* make_help_button(QWidget* bar, const QString& text, const QString& object_name);

// `bar_selector` is the bar's type selector ("zun_app--RecoveryBanner"),
// `help_name` the help button's object name. The background is `warn` at
// 13 % opacity as #aarrggbb; every other colour is #rrggbb.
QString notice_bar_stylesheet(const ThemeTokens& tokens, const QString& bar_selector, const QString& help_name);

}  // namespace zun_app
