#include "app/settings_themes/widgets/notice_bar.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace zun_app {

QHBoxLayout* notice_bar_row(QWidget* bar) {
    // Without it a plain QWidget never paints its style sheet's background.
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    return row;
}

void prepare_notice_label(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QPushButton* make_help_button(QWidget* bar, const QString& text, const QString& object_name) {
    auto* button = new QPushButton(text, bar);
    button->setObjectName(object_name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString notice_bar_stylesheet(const ThemeTokens& tokens, const QString& bar_selector, const QString& help_name) {
    QColor background = tokens.warn;
    background.setAlphaF(0.13f);
    const auto rgb = [](const QColor& color) { return color.name(QColor::HexRgb); };
    // One multi-argument fill, so no filled-in text is read as a place.
    return QStringLiteral(
               "%7 { background:%1; border-bottom:1px solid %2; }"
               "QLabel { color:%3; font-size:12px; background:transparent; }"
               "QPushButton { color:%3; background:%4; border:1px solid %2; border-radius:4px; padding:2px 10px; "
               "font-size:12px; }"
               "QPushButton:hover { background:%5; }"
               "QPushButton#%8 { color:%6; background:transparent; border:none; padding:2px 4px; }"
               "QPushButton#%8:hover { text-decoration:underline; }")
        .arg(background.name(QColor::HexArgb), rgb(tokens.border), rgb(tokens.text), rgb(tokens.elevated),
             rgb(tokens.panel), rgb(tokens.accent), bar_selector, help_name);
}

}  // namespace zun_app
