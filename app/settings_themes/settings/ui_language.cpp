#include "app/settings_themes/settings/ui_language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <memory>
#include <vector>

namespace zun_app {

namespace {

using settings::UiLanguage;

std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> list;
    return list;
}

UiLanguage& active() {
    static UiLanguage language = UiLanguage::English;
    return language;
}

bool install_catalog(const QString& path) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path)) {
        qWarning("UI language: cannot load %s", qUtf8Printable(path));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed().push_back(std::move(translator));
    return true;
}

void remove_catalogs() {
    for (const std::unique_ptr<QTranslator>& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

void use(UiLanguage language, QLocale locale) {
    active() = language;
    QLocale::setDefault(locale);
}

}  // namespace

QString ui_language_code(UiLanguage language) {
    switch (language) {
    case UiLanguage::Russian: return QStringLiteral("ru");
    case UiLanguage::Spanish: return QStringLiteral("es");
    case UiLanguage::English: break;
    }
    return QStringLiteral("en");
}

UiLanguage ui_language_from_code(const QString& code) {
    if (code == QLatin1String("ru")) return UiLanguage::Russian;
    if (code == QLatin1String("es")) return UiLanguage::Spanish;
    return UiLanguage::English;
}

UiLanguage stored_ui_language() {
    return ui_language_from_code(QSettings().value(QLatin1String(kUiLanguageKey)).toString());
}

bool install_ui_language(UiLanguage language) {
    remove_catalogs();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    use(UiLanguage::English, english);
    if (language == UiLanguage::English) {
        install_catalog(QStringLiteral(":/i18n/zun_en.qm"));
        return true;
    }
    const bool russian = language == UiLanguage::Russian;
    const QString code = ui_language_code(language);
    install_catalog(QStringLiteral(":/i18n/qtbase_%1.qm").arg(code));
    if (!install_catalog(QStringLiteral(":/i18n/zun_%1.qm").arg(code))) {
        remove_catalogs();
        return false;
    }
    use(language, russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale(QLocale::Spanish, QLocale::Spain));
    return true;
}

UiLanguage active_ui_language() { return active(); }

QStringList installed_ui_catalogs() {
    QStringList paths;
    for (const std::unique_ptr<QTranslator>& translator : installed()) paths.append(translator->filePath());
    return paths;
}

}  // namespace zun_app
