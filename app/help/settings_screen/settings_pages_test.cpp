#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include "app/help/settings_screen/settings_rows_support.h"
#include "app/help/settings_screen/settings_screen_fixture.h"
#include "app/settings_themes/themes/theme_document.h"
#include "app/settings_themes/widgets/picker_control.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/swatch_row.h"
#include "qt_printers.h"

namespace {

using namespace zun_app;
using namespace zun_app::settings_rows;
using zun_test::SettingsScreenTest;

constexpr char kLanguage[] = "settings/appearance/language";

QWidget* restart_row(QWidget* page) {
    for (QWidget* widget : page->findChildren<QWidget*>())
        if (widget->property("uiLanguageRestartRow").toBool()) return widget;
    return nullptr;
}

// The controls of the rows in page order, by type.
template <typename T>
QList<T*> controls(QWidget* page) {
    return page->findChildren<T*>();
}

// The hint texts of the rows.
QStringList hints(QWidget* page) {
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->textFormat() == Qt::PlainText && label->wordWrap()) texts.append(label->text());
    return texts;
}

TEST_F(SettingsScreenTest, TheLanguageRowWritesTheCodeAndShowsTheRestartRowWhileItDiffers) {
    struct Case {
        const char* stored;  // null: nothing stored
        int shown;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"de", 0}, Case{"ru", 1}, Case{"es", 2}, Case{"RU", 0}}) {
        clear_settings();
        if (c.stored != nullptr) QSettings().setValue(kLanguage, QLatin1String(c.stored));
        make_view();
        auto* segment = on_page<Segmented>(QStringLiteral("uiLanguageSeg"));
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->index(), c.shown) << (c.stored ? c.stored : "none");
        EXPECT_EQ(segment->options(), (QStringList{"English", "Русский", "Español"}));
        EXPECT_EQ(restart_row(page())->isVisible(), c.shown != 0) << "English is in force";
    }
    struct Choice {
        int index;
        const char* written;
        bool restart;
    };
    for (const Choice& c : {Choice{1, "ru", true}, Choice{0, "en", false}, Choice{2, "es", true}, Choice{7, "en", false}}) {
        auto* segment = on_page<Segmented>(QStringLiteral("uiLanguageSeg"));
        emit segment->changed(c.index);
        EXPECT_EQ(QSettings().value(kLanguage).toString(), QLatin1String(c.written)) << c.index;
        EXPECT_EQ(restart_row(page())->isVisible(), c.restart) << c.index;
    }
    QWidget* button = restart_row(page())->findChild<QWidget*>(QStringLiteral("settingsResetBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->property("isRestartBtn").toBool());
    EXPECT_EQ(button->findChild<QLabel*>(QStringLiteral("settingsResetText"))->text(), QStringLiteral("Restart now"));
}

TEST_F(SettingsScreenTest, TheThemeRowsListTheThemesAndTheirSchemes) {
    ThemeManager& themes = ThemeManager::instance();
    QJsonArray schemes;
    for (const auto& [id, kind, name] :
         {std::tuple{"dawn", "light", "Рассвет"}, std::tuple{"dusk", "dark", "Сумерки 🌆"}}) {
        QJsonObject scheme{{"id", id}, {"kind", kind}, {"name", name}};
        for (const TokenColorField& field : required_color_fields()) scheme.insert(QLatin1String(field.key), "#336699");
        schemes.append(scheme);
    }
    QString error;
    auto doc = parse_theme_document(QJsonDocument(QJsonObject{{"id", "sea"},
                                                              {"name", "Море <i>"},
                                                              {"description", "<b>bold</b> & calm"},
                                                              {"base", "graphite"},
                                                              {"schemes", schemes}})
                                        .toJson(),
                                    &error);
    ASSERT_TRUE(doc) << error.toStdString();
    themes.setPluginThemes({*doc});

    make_view();
    auto* variant = on_page<Picker>(QStringLiteral("themeVariantPicker"));
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->items(), (QStringList{"Slate", "Graphite", "Море <i>"}));
    EXPECT_EQ(variant->value(), QStringLiteral("Slate"));
    EXPECT_TRUE(hints(page()).contains(
        QStringLiteral("Slate — calm and native · Graphite — dense and fast · Море <i> — <b>bold</b> & calm")))
        << hints(page()).join('\n').toStdString();
    auto* scheme = controls<Segmented>(page()).at(1);
    EXPECT_EQ(scheme->options(), (QStringList{"Light", "Dark"}));
    EXPECT_EQ(scheme->index(), 1);

    emit variant->changed(QStringLiteral("Море <i>"));
    EXPECT_EQ(themes.themeId(), QStringLiteral("sea"));
    QTRY_VERIFY_WITH_TIMEOUT(on_page<Picker>(QStringLiteral("themeVariantPicker"))->value() == QStringLiteral("Море <i>"),
                             30000);
    scheme = controls<Segmented>(page()).at(1);
    EXPECT_EQ(scheme->options(), (QStringList{"Рассвет", "Сумерки 🌆"}));
    EXPECT_EQ(scheme->index(), 1) << "the dark scheme was kept";
    emit scheme->changed(0);
    EXPECT_EQ(themes.schemeId(), QStringLiteral("dawn"));
    emit on_page<Picker>(QStringLiteral("themeVariantPicker"))->changed(QStringLiteral("not a theme"));
    EXPECT_EQ(themes.themeId(), QStringLiteral("sea"));
    themes.setPluginThemes({});
}

TEST_F(SettingsScreenTest, TheAccentSwatchesFollowTheModeAndMapTheOldTeal) {
    SettingsStore& store = SettingsStore::instance();
    struct Case {
        const char* scheme;
        const char* stored;
        int selected;
    };
    const Case cases[] = {
        {"light", "#0c9c8c", 1}, {"dark", "#0c9c8c", 0}, {"dark", "#a07cff", 2},
        {"light", "#a07cff", 0}, {"light", "#cf222e", 5}, {"dark", "#4C8DFF", 0},
    };
    for (const Case& c : cases) {
        clear_settings();
        ThemeManager::instance().setScheme(QLatin1String(c.scheme));
        QSettings().setValue("settings/appearance/accent", QLatin1String(c.stored));
        QSignalSpy writes(&store, &SettingsStore::changed);
        make_view();
        auto* swatches = on_page<SwatchRow>();
        ASSERT_NE(swatches, nullptr);
        EXPECT_EQ(swatches->colors(), QLatin1String(c.scheme) == QLatin1String("light") ? kSwatchesLight : kSwatchesDark);
        EXPECT_EQ(swatches->index(), c.selected) << c.scheme << " " << c.stored;
        EXPECT_EQ(writes.count(), 0) << "building a page writes nothing";
        EXPECT_EQ(QSettings().value("settings/appearance/accent").toString(), QLatin1String(c.stored));
    }
    emit on_page<SwatchRow>()->changed(3);
    EXPECT_EQ(QSettings().value("settings/appearance/accent").toString(), QStringLiteral("#3fb950"));
    auto* density = controls<Segmented>(page()).at(2);
    emit density->changed(1);
    EXPECT_EQ(QSettings().value("settings/appearance/density").toString(), QStringLiteral("dense"));
    emit density->changed(0);
    EXPECT_EQ(QSettings().value("settings/appearance/density").toString(), QStringLiteral("comfortable"));
}

TEST_F(SettingsScreenTest, TheFontRowsClampAndKeepWhatIsStored) {
    SettingsStore& store = SettingsStore::instance();
    QSettings().setValue("settings/font/editorSize", 30);
    QSettings().setValue("settings/font/editorLineHeight", 1.35);
    QSettings().setValue("settings/font/editorFamily", QStringLiteral("Несуществующий Моно"));
    QSignalSpy writes(&store, &SettingsStore::changed);
    make_view();
    view->show_category(QStringLiteral("fonts"));
    EXPECT_EQ(writes.count(), 0) << "building a page writes nothing";

    const QList<Stepper*> steppers = controls<Stepper>(page());
    ASSERT_EQ(steppers.size(), 3);
    EXPECT_EQ(steppers.at(0)->value(), 24);
    EXPECT_EQ(steppers.at(0)->suffix(), QStringLiteral("pt"));
    EXPECT_EQ(steppers.at(1)->suffix(), QStringLiteral("px"));
    const QList<Picker*> pickers = controls<Picker>(page());
    ASSERT_EQ(pickers.size(), 4);
    Picker* family = pickers.at(0);
    Picker* line_height = pickers.at(1);
    EXPECT_EQ(family->items().front(), QStringLiteral("Несуществующий Моно"));
    EXPECT_EQ(family->items().at(1), QStringLiteral("Menlo, Consolas, monospace"));
    EXPECT_EQ(line_height->items(), (QStringList{"1.35", "1.0", "1.2", "1.5", "1.8", "2.0"}));
    EXPECT_EQ(line_height->value(), QStringLiteral("1.35"));
    EXPECT_EQ(pickers.at(2)->items().front(), QStringLiteral("system-ui"));
    EXPECT_EQ(QSettings().value("settings/font/editorSize").toInt(), 30);

    auto* preview = on_page<QLabel>(QStringLiteral("settingsPreview"));
    ASSERT_NE(preview, nullptr);
    emit line_height->changed(QStringLiteral("1.5"));
    emit steppers.at(0)->changed(9);
    emit family->changed(QStringLiteral("DejaVu Sans Mono"));
    emit steppers.at(2)->changed(15);
    EXPECT_TRUE(preview->text().contains(QStringLiteral("font-size:9px; line-height:1.5;"))) << preview->text().toStdString();
    EXPECT_TRUE(preview->text().contains(QStringLiteral("font-family:'DejaVu Sans Mono';")))
        << preview->text().toStdString();
    QSettings().sync();
    {
        // Read back as a new process would: the INI store keeps only text.
        QSettings reopened(QSettings().fileName(), QSettings::IniFormat);
        EXPECT_EQ(reopened.value("settings/font/editorLineHeight").toDouble(), 1.5);
        EXPECT_EQ(reopened.value("settings/font/editorSize").toInt(), 9);
        EXPECT_EQ(reopened.value("settings/font/panelSize").toInt(), 15);
        EXPECT_EQ(reopened.value("settings/font/editorFamily").toString(), QStringLiteral("DejaVu Sans Mono"));
    }
    EXPECT_EQ(store.value("settings/font/editorLineHeight").toDouble(), 1.5);
}

TEST(SettingsRows, FamilyItemsKeepListsGenericNamesAndInstalledPresets) {
    struct Case {
        const char* what;
        QStringList presets;
        QStringList installed;
        QStringList items;
    };
    const Case cases[] = {
        {"no preset installed", kEditorFamilies, {"Noto Mono", "DejaVu Sans Mono", "bitstream Vera", "Ääni Mono"},
         {"Menlo, Consolas, monospace", "bitstream Vera", "DejaVu Sans Mono", "Noto Mono", "Ääni Mono"}},
        {"an installed preset keeps its place", kEditorFamilies, {"Noto Mono", "Fira Code", "fira code"},
         {"Menlo, Consolas, monospace", "Fira Code", "fira code", "Noto Mono"}},
        {"interface families", kUiFamilies, {"Roboto", "Noto Sans CJK JP", "DejaVu Sans"},
         {"system-ui", "Roboto", "DejaVu Sans", "Noto Sans CJK JP"}},
        {"generic forms", {" Serif ", "SANS-SERIF", "ui-rounded", "monospace", "Missing"}, {},
         {" Serif ", "SANS-SERIF", "ui-rounded", "monospace"}},
        {"exact names only", {"inter"}, {"Inter"}, {"Inter"}},
    };
    for (const Case& c : cases) EXPECT_EQ(installed_family_items(c.presets, c.installed), c.items) << c.what;
    EXPECT_EQ(installed_family_items(kUiFamilies, false).front(), QStringLiteral("system-ui"));
}

TEST_F(SettingsScreenTest, ThePreviewShowsAnyFamilyAsTextWithoutBreakingItsStyle) {
    SettingsStore& store = SettingsStore::instance();
    store.setValue("settings/font/editorSize", 17);
    store.setValue("settings/font/editorLineHeight", 1.25);
    struct Case {
        const char* stored;
        QStringList families;  // as the rich-text label reads them
    };
    const Case cases[] = {
        {"a'b<c>", {"a'b<c>"}},
        {"x\" ; color:red", {"x ; color:red"}},
        {"%2 %4 Ширина", {"%2 %4 Ширина"}},
        {"Menlo, Consolas, monospace", {"Menlo", "Consolas", "monospace"}},
        {"back\\slash & <b>", {"back\\slash & <b>"}},
    };
    for (const Case& c : cases) {
        store.setValue("settings/font/editorFamily", QString::fromUtf8(c.stored));
        const QString html = font_preview_html();
        EXPECT_TRUE(html.contains(QStringLiteral("; font-size:17px; line-height:1.25; color:"))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<c>"))) << c.stored;
        QTextDocument document;
        document.setHtml(html);
        const QTextCharFormat format = document.begin().begin().fragment().charFormat();
        EXPECT_EQ(format.font().pixelSize(), 17) << c.stored;
        EXPECT_EQ(format.foreground().color(), ThemeManager::instance().tokens().text) << c.stored;
        EXPECT_EQ(format.fontFamilies().toStringList(), c.families) << c.stored;
        EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("template <class T>"))) << c.stored;
        EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("// treap heap-property")));
    }
}

}  // namespace
