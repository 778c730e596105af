#include "app/shell/plugins/plugin_row_info.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/ui_language.h"
#include "app/shell/plugins/plugin_catalog.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

TEST(PluginRowInfo, ADefaultRecordIsAnEnabledTrustedNonCoreRow) {
    const PluginRowInfo row;
    EXPECT_TRUE(row.id.isEmpty() && row.name.isEmpty() && row.version.isEmpty() && row.role.isEmpty() &&
                row.description.isEmpty());
    EXPECT_FALSE(row.sandboxed);
    EXPECT_TRUE(row.enabled);
    EXPECT_FALSE(row.core);
}

TEST(PluginRowInfo, TheRoleIsTheFirstRuleThatApplies) {
    const char* const markdown[] = {"md", "markdown", "mdown", nullptr};
    const char* const empty[] = {nullptr};
    const char* const languages[] = {"cpp", "python", "日本語", nullptr};
    struct Case {
        const char* const* extensions;
        const char* const* syntax;
        uint32_t capabilities;
        const char* role;
    };
    const Case cases[] = {
        {markdown, nullptr, EDITOR_CAP_THEME, ".md .markdown .mdown"},
        {markdown, languages, EDITOR_CAP_VCS, ".md .markdown .mdown"},
        {empty, languages, 0, "syntax: cpp, python, 日本語"},
        {nullptr, languages, EDITOR_CAP_THEME, "syntax: cpp, python, 日本語"},
        {empty, empty, EDITOR_CAP_VCS | EDITOR_CAP_THEME, "version control"},
        {nullptr, nullptr, EDITOR_CAP_RENDERER | EDITOR_CAP_TOOL, "renderer"},
        {nullptr, nullptr, EDITOR_CAP_TOOL | EDITOR_CAP_THEME, "tool"},
        {nullptr, nullptr, EDITOR_CAP_THEME, "theme"},
        {nullptr, nullptr, EDITOR_CAP_FORMAT_READER | EDITOR_CAP_LSP, "\u2014"},
        {empty, empty, 0, "\u2014"},
    };
    for (const Case& c : cases) {
        EditorPluginInfo info{};
        info.id = "org.zun.test.role";
        info.supported_extensions = c.extensions;
        info.syntax_languages = c.syntax;
        info.capabilities = c.capabilities;
        EXPECT_EQ(plugin_row_info(info, true).role, QString::fromUtf8(c.role)) << c.role;
    }
}

TEST(PluginRowInfo, FieldsComeFromTheDescriptorAndNullsGiveEmptyTexts) {
    EditorPluginInfo info{};
    info.id = "org.zun.test.Ω";
    info.name = "Résumé ✍️";
    info.version = "1.2.3";
    info.description = "Reads <b>bold</b> & more";
    PluginRowInfo row = plugin_row_info(info, false);
    EXPECT_EQ(row.id, QString::fromUtf8("org.zun.test.Ω"));
    EXPECT_EQ(row.name, QString::fromUtf8("Résumé ✍️"));
    EXPECT_EQ(row.version, "1.2.3");
    EXPECT_EQ(row.description, "Reads <b>bold</b> & more");
    EXPECT_FALSE(row.enabled);
    EXPECT_FALSE(row.core);
    EXPECT_FALSE(row.sandboxed);

    EditorPluginInfo bare{};
    bare.id = "org.zun.test.bare";
    row = plugin_row_info(bare, true);
    EXPECT_EQ(row.name, "org.zun.test.bare");  // no name: the id
    EXPECT_TRUE(row.version.isEmpty());
    EXPECT_TRUE(row.description.isEmpty());

    EXPECT_TRUE(plugin_row_info(EditorPluginInfo{}, true).id.isEmpty());
    EXPECT_TRUE(translate_plugin_text(nullptr).isEmpty());
}

TEST(PluginRowInfo, AWebPreviewRowIsACoreRowWithoutSwitch) {
    const PluginRowInfo row = core_plugin_row_info(
        QJsonObject{{"id", "org.zun.preview.html"}, {"name", "HTML Preview"}, {"version", "0.9"}});
    EXPECT_EQ(row.id, "org.zun.preview.html");
    EXPECT_EQ(row.name, "HTML Preview");
    EXPECT_EQ(row.version, "0.9");
    EXPECT_EQ(row.role, "web preview");
    EXPECT_TRUE(row.description.isEmpty());
    EXPECT_TRUE(row.core);
    EXPECT_TRUE(row.enabled);
    EXPECT_FALSE(row.sandboxed);

    const PluginRowInfo empty = core_plugin_row_info(QJsonObject{{"name", 3}});
    EXPECT_TRUE(empty.id.isEmpty() && empty.name.isEmpty() && empty.version.isEmpty());
}

class PluginCatalogLanguage : public testing::TestWithParam<settings::UiLanguage> {
protected:
    void TearDown() override { install_ui_language(settings::UiLanguage::English); }
};

TEST_P(PluginCatalogLanguage, EveryCatalogueTextAndRoleIsTranslated) {
    ASSERT_TRUE(install_ui_language(GetParam()));
    ASSERT_EQ(plugin_catalog_texts().size(), 28u);
    for (const char* text : plugin_catalog_texts()) {
        const QString shown = translate_plugin_text(text);
        EXPECT_FALSE(shown.isEmpty()) << text;
        // Format and product names read the same in every language.
        static const QSet<QByteArray> kSameEverywhere = {"EPUB", "FB2", "RTF", "Markdown", "CSV / TSV",
                                                         "Tree-sitter", "Git"};
        if (!kSameEverywhere.contains(QByteArray(text))) EXPECT_NE(shown, QString::fromUtf8(text)) << text;
    }
    // A text the catalogue does not know is shown as the plug-in gives it.
    EXPECT_EQ(translate_plugin_text("Fixture Ω reader"), QString::fromUtf8("Fixture Ω reader"));

    EditorPluginInfo info{};
    info.id = "org.zun.test.theme";
    info.name = "Paper · Gradients";
    info.description = "Warm paper colour theme, light and dark.";
    info.capabilities = EDITOR_CAP_THEME;
    const PluginRowInfo row = plugin_row_info(info, true);
    const bool russian = GetParam() == settings::UiLanguage::Russian;
    EXPECT_EQ(row.name, QString::fromUtf8(russian ? "Бумага · Градиенты" : "Papel · Degradados"));
    EXPECT_EQ(row.role, QString::fromUtf8(russian ? "тема" : "tema"));
    EXPECT_EQ(core_plugin_row_info(QJsonObject{{"name", "HTML Preview"}}).name,
              QString::fromUtf8(russian ? "Предпросмотр HTML" : "Vista previa de HTML"));
}

INSTANTIATE_TEST_SUITE_P(RussianAndSpanish, PluginCatalogLanguage,
                         testing::Values(settings::UiLanguage::Russian, settings::UiLanguage::Spanish));

}  // namespace
}  // namespace zun_app
