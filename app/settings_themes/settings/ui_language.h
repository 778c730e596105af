// The interface language, chosen once per process at start-up from the
// settings: for Russian and Spanish, Qt's own catalog and the program's
// catalog are installed (both compiled into the resources) and the default
// locale follows; English uses the program's English catalog (its plural
// forms) and the United States locale. GUI thread, before any window.
#pragma once

#include <QStringList>

namespace zun_app {

namespace settings {
enum class UiLanguage : int { English = 0, Russian = 1, Spanish = 2 };
}  // namespace settings

// The setting that names the language: exactly "ru" or "es"; anything else
// (a missing key, "en", "RU", "ru-RU") means English.
inline constexpr char kUiLanguageKey[] = "settings/appearance/language";

// The setting's text for `language`: "en", "ru" or "es".
QString ui_language_code(settings::UiLanguage language);
// The language a setting's text names, by the rule above.
settings::UiLanguage ui_language_from_code(const QString& code);

// The language named by the setting, read from the default store directly.
settings::UiLanguage stored_ui_language();

// Replaces the catalogs installed before with the language's. True when the
// program's catalog of the language is in force (always for English). A
// Russian or Spanish program catalog that does not load leaves everything
// English, Qt's strings and the locale included, and gives false.
bool install_ui_language(settings::UiLanguage language);

// The language whose program catalog is installed.
settings::UiLanguage active_ui_language();

// The resource paths of the installed catalogs, in installation order.
QStringList installed_ui_catalogs();

}  // namespace zun_app
