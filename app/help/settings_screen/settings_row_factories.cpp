#include "app/help/settings_screen/settings_row_factories.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/help/settings_screen/settings_categories.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/toggle_switch.h"

namespace zun_app {

QWidget* make_row(const QString& title, const QString& hint, QWidget* control) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("settingsRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("QWidget#settingsRow { border-top:1px solid %1; }").arg(css_rgba(t.border)));
    auto* layout = new QHBoxLayout(row);
    const int margin = graphite_based() ? 8 : 11;
    layout->setContentsMargins(0, margin, 0, margin);
    layout->setSpacing(20);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* title_label = new QLabel(title, row);
    title_label->setStyleSheet(QStringLiteral("color:%1; font-size:13px;").arg(t.text.name()));
    texts->addWidget(title_label);
    if (!hint.isEmpty()) {
        auto* hint_label = new QLabel(hint, row);
        hint_label->setTextFormat(Qt::PlainText);
        hint_label->setWordWrap(true);
        hint_label->setStyleSheet(QStringLiteral("color:%1; font-size:11px;").arg(t.textDim.name()));
        texts->addWidget(hint_label);
    }
    layout->addLayout(texts, 1);
    if (control != nullptr) {
        control->setParent(row);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

ToggleSwitch* make_toggle(const char* key) {
    auto* toggle = new ToggleSwitch;
    toggle->setChecked(SettingsStore::instance().value(QLatin1String(key)).toBool());
    QObject::connect(toggle, &ToggleSwitch::toggled, toggle,
                     [key](bool on) { SettingsStore::instance().setValue(QLatin1String(key), on); });
    return toggle;
}

QWidget* make_row_button(const QString& text, const char* action, QObject* router) {
    auto* button = new QWidget;
    button->setObjectName(QStringLiteral("settingsResetBtn"));
    button->setAttribute(Qt::WA_StyledBackground);
    button->setFixedHeight(30);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty(action, true);
    button->installEventFilter(router);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* label = new QLabel(text, button);
    label->setObjectName(QStringLiteral("settingsResetText"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return button;
}

}  // namespace zun_app
