// The interface language against the catalogs compiled into the program.
#include "app/settings_themes/settings/ui_language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

#include <optional>

#include <gtest/gtest.h>

#include "qt_message_capture.h"
#include "qt_printers.h"
#include "temp_settings_profile.h"

namespace {

using zun_app::settings::UiLanguage;

QString program_text() { return QCoreApplication::translate("zun_app::EditorStatusBar", "read-only"); }
QString plural_text(int n) { return QCoreApplication::translate("zun_app::EditorStatusBar", "%n words", nullptr, n); }
QString qt_text() { return QCoreApplication::translate("QPlatformTheme", "&Yes"); }

class UiLanguageTest : public ::testing::Test {
protected:
    void TearDown() override { zun_app::install_ui_language(UiLanguage::English); }
    zun_test::TempSettingsProfile profile_;
};

TEST_F(UiLanguageTest, TheStoredValueChoosesCatalogsAndLocale) {
    struct Case {
        std::optional<QString> stored;  // nullopt: no key
        UiLanguage language;
        QStringList catalogs;
        QString locale;
        QString program, plural, qt;
    };
    const Case cases[] = {
        {"ru", UiLanguage::Russian, {":/i18n/qtbase_ru.qm", ":/i18n/zun_ru.qm"}, "ru_RU", "только чтение", "21 слово", "&Да"},
        {"es", UiLanguage::Spanish, {":/i18n/qtbase_es.qm", ":/i18n/zun_es.qm"}, "es_ES", "solo lectura", "21 palabras", "&Sí"},
        {"en", UiLanguage::English, {":/i18n/zun_en.qm"}, "en_US", "read-only", "21 words", "&Yes"},
        {std::nullopt, UiLanguage::English, {":/i18n/zun_en.qm"}, "en_US", "read-only", "21 words", "&Yes"},
        {"RU", UiLanguage::English, {":/i18n/zun_en.qm"}, "en_US", "read-only", "21 words", "&Yes"},
        {"ru-RU", UiLanguage::English, {":/i18n/zun_en.qm"}, "en_US", "read-only", "21 words", "&Yes"},
        {"", UiLanguage::English, {":/i18n/zun_en.qm"}, "en_US", "read-only", "21 words", "&Yes"},
    };
    for (const Case& c : cases) {
        const std::string what = c.stored ? c.stored->toStdString() : "(missing)";
        QSettings settings;
        if (c.stored)
            settings.setValue(zun_app::kUiLanguageKey, *c.stored);
        else
            settings.remove(zun_app::kUiLanguageKey);
        settings.sync();

        EXPECT_EQ(zun_app::stored_ui_language(), c.language) << what;
        EXPECT_TRUE(zun_app::install_ui_language(zun_app::stored_ui_language())) << what;
        EXPECT_EQ(zun_app::active_ui_language(), c.language) << what;
        EXPECT_EQ(zun_app::installed_ui_catalogs(), c.catalogs) << what;
        EXPECT_EQ(QLocale().name(), c.locale) << what;
        EXPECT_EQ(program_text(), c.program) << what;
        EXPECT_EQ(plural_text(21), c.plural) << what;
        EXPECT_EQ(qt_text(), c.qt) << what;
    }
}

TEST_F(UiLanguageTest, NumbersPluralsAndRepeatedInstalls) {
    ASSERT_TRUE(zun_app::install_ui_language(UiLanguage::Spanish));
    EXPECT_EQ(QLocale().toString(12345.5, 'f', 1), QStringLiteral("12.345,5"));
    EXPECT_EQ(plural_text(1), QStringLiteral("1 palabra"));

    // A second install leaves only the second language's catalogs.
    ASSERT_TRUE(zun_app::install_ui_language(UiLanguage::Russian));
    EXPECT_EQ(zun_app::installed_ui_catalogs(), QStringList({":/i18n/qtbase_ru.qm", ":/i18n/zun_ru.qm"}));
    EXPECT_EQ(QLocale().toString(12345.5, 'f', 1), QStringLiteral("12\u00A0345,5"));
    EXPECT_EQ(plural_text(1), QStringLiteral("1 слово"));
    EXPECT_EQ(plural_text(3), QStringLiteral("3 слова"));
    EXPECT_EQ(plural_text(11), QStringLiteral("11 слов"));

    ASSERT_TRUE(zun_app::install_ui_language(UiLanguage::English));
    EXPECT_EQ(zun_app::installed_ui_catalogs(), QStringList({":/i18n/zun_en.qm"}));
    EXPECT_EQ(plural_text(1), QStringLiteral("1 word"));
    EXPECT_EQ(QLocale().toString(12345.5, 'f', 1), QStringLiteral("12,345.5"));
}

}  // namespace

// Without the program's catalogs in the resources a Russian interface is not
// half made: everything stays English and the call says so.
TEST(UiLanguageMissingCatalog, GivesEnglishTheWarningAndFalse) {
    Q_CLEANUP_RESOURCE(zun_program_catalogs);
    bool installed = true;
    QStringList warnings;
    {
        zun_test::QtMessageCapture capture;
        installed = zun_app::install_ui_language(UiLanguage::Russian);
        warnings = capture.warnings();
    }
    const QStringList catalogs = zun_app::installed_ui_catalogs();
    const UiLanguage active = zun_app::active_ui_language();
    const QString locale = QLocale().name(), qt = qt_text(), program = program_text();
    Q_INIT_RESOURCE(zun_program_catalogs);
    zun_app::install_ui_language(UiLanguage::English);

    EXPECT_FALSE(installed);
    EXPECT_EQ(warnings, QStringList({"UI language: cannot load :/i18n/zun_ru.qm"}));
    EXPECT_TRUE(catalogs.isEmpty()) << "Qt's catalog went too";
    EXPECT_EQ(active, UiLanguage::English);
    EXPECT_EQ(locale, QStringLiteral("en_US"));
    EXPECT_EQ(qt, QStringLiteral("&Yes"));
    EXPECT_EQ(program, QStringLiteral("read-only"));
}
