#include "app/help/settings_screen/settings_page_controls.h"

#include <QLabel>

#include "app/help/settings_screen/settings_categories.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/stepper_control.h"

namespace zun_app {

Stepper* make_stepper(const char* key, int minimum, int maximum, int step, const QString& suffix) {
    auto* stepper = new Stepper(nullptr);
    stepper->configure(minimum, maximum, step, suffix);
    stepper->set_value(SettingsStore::instance().value(QLatin1String(key)).toInt());
    QObject::connect(stepper, &Stepper::changed, stepper,
                     [key](int value) { SettingsStore::instance().setValue(QLatin1String(key), value); });
    return stepper;
}

Segmented* make_choice(const QStringList& options, int index, std::function<void(int)> chosen) {
    auto* choice = new Segmented(nullptr);
    choice->set_options(options);
    choice->set_index(index);
    QObject::connect(choice, &Segmented::changed, choice, std::move(chosen));
    return choice;
}

int stored_choice(const char* key, const QStringList& texts, int fallback) {
    const qsizetype found = texts.indexOf(SettingsStore::instance().value(QLatin1String(key)).toString());
    return found >= 0 ? static_cast<int>(found) : fallback;
}

QLabel* make_preview_label() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("settingsPreview"));
    preview->setTextFormat(Qt::RichText);
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    preview->setStyleSheet(QStringLiteral("background:%1; border:1px solid %2; border-radius:%3px; padding:10px;")
                               .arg(t.bg.name(), css_rgba(t.border), QString::number(inner_radius(1))));
    return preview;
}

}  // namespace zun_app
