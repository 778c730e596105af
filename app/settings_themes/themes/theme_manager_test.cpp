#include "app/settings_themes/themes/theme_manager.h"

#include <QApplication>
#include <QProxyStyle>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/themes/palette_stylesheet.h"
#include "app/settings_themes/themes/ui_theme_document.h"
#include "app/settings_themes/themes/syntax_theme.h"
#include "qt_message_capture.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

const QString kSkipped =
    "theme '%1' skipped: its id is reserved or already taken, it has no schemes, or its syntax theme does not "
    "define all 16 classes";

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ThemeTokens resource_tokens(const char* resource, ThemeMode mode) {
    return parse_theme_tokens(read(QLatin1String(resource)), mode, nullptr).value_or(ThemeTokens());
}

SyntaxTheme::Theme syntax_resource(const char* path) {
    return SyntaxTheme::Theme::from_json(read(QLatin1String(path))).value_or(SyntaxTheme::Theme());
}

// A syntax theme that defines all 16 classes, every one in `colour`.
QJsonObject complete_syntax(const QString& colour) {
    QJsonObject syn;
    for (const SyntaxTheme::ClassName& c : SyntaxTheme::kNames)
        syn.insert(QLatin1String(c.name), QJsonObject{{"color", colour}});
    return syn;
}

struct SchemeSpec {
    QString id;
    QString kind;
    QString name;
    QString bg;                  // distinguishes schemes
    QJsonValue syn = QJsonValue::Undefined;
};

QJsonObject scheme_object(const SchemeSpec& spec) {
    QJsonObject s{{"id", spec.id}, {"kind", spec.kind}, {"name", spec.name}};
    for (const TokenColorField& field : required_color_fields()) s.insert(QLatin1String(field.key), "#445566");
    s.insert("bg", spec.bg);
    if (!spec.syn.isUndefined()) s.insert("syn", spec.syn);
    return s;
}

ThemeDocument plugin_theme(const QString& id, const QString& base, const std::vector<SchemeSpec>& schemes,
                           const QJsonObject& extra = {}) {
    QJsonArray array;
    for (const SchemeSpec& s : schemes) array.append(scheme_object(s));
    QJsonObject doc{{"id", id}, {"name", id.toUpper()}, {"base", base}, {"schemes", array}};
    for (auto it = extra.begin(); it != extra.end(); ++it) doc.insert(it.key(), it.value());
    QString error;
    std::optional<ThemeDocument> parsed = parse_theme_document(QJsonDocument(doc).toJson(), &error);
    EXPECT_TRUE(parsed) << error.toStdString();
    return parsed.value_or(ThemeDocument());
}

// "sea": a Graphite-based theme with a light scheme "dawn" and dark schemes
// "dusk" (with a complete syntax theme) and "night".
ThemeDocument sea() {
    return plugin_theme("sea", "graphite",
                        {{"dawn", "light", "Dawn", "#f0f0f0"},
                         {"dusk", "dark", "Dusk", "#101010", complete_syntax("#123456")},
                         {"night", "dark", "Night", "#000010"}});
}

std::vector<ThemeDocument> docs(std::vector<ThemeDocument> list) { return list; }

void store(const QString& theme, const QString& scheme) {
    QSettings settings;
    settings.setValue(ThemeManager::kDirectionKey, theme);
    settings.setValue(ThemeManager::kModeKey, scheme);
}

std::pair<QString, QString> stored() {
    QSettings settings;
    return {settings.value(ThemeManager::kDirectionKey, "<none>").toString(),
            settings.value(ThemeManager::kModeKey, "<none>").toString()};
}

// Signals of one manager in the order they come.
struct SignalLog {
    explicit SignalLog(ThemeManager& manager) {
        QObject::connect(&manager, &ThemeManager::themeChanged, &context, [this] { names << "themeChanged"; });
        QObject::connect(&manager, &ThemeManager::themesChanged, &context, [this] { names << "themesChanged"; });
    }
    QObject context;
    QStringList names;
};

class ThemeManagerTest : public ::testing::Test {
protected:
    zun_test::TempSettingsProfile profile;
    ThemeManager manager;
};

TEST_F(ThemeManagerTest, StartsUnappliedWithSlateDark) {
    EXPECT_EQ(manager.themeId(), "slate");
    EXPECT_EQ(manager.schemeId(), "dark");
    EXPECT_EQ(manager.mode(), ThemeMode::Dark);
    EXPECT_EQ(manager.direction(), ThemeDirection::Slate);
    EXPECT_EQ(manager.tokens(), builtin_slate(ThemeMode::Dark));
}

TEST_F(ThemeManagerTest, FreshProfileGivesSlateDarkAndWritesNothing) {
    ASSERT_TRUE(profile.valid());
    QWidget window;  // exists before the first apply
    SyntaxTheme::set_active(SyntaxTheme::Theme());
    SignalLog log(manager);
    zun_test::QtMessageCapture capture;

    manager.initFromSettings();

    EXPECT_EQ(log.names, QStringList{"themeChanged"});
    EXPECT_EQ(manager.themeId(), "slate");
    EXPECT_EQ(manager.schemeId(), "dark");
    EXPECT_EQ(manager.tokens(), resource_tokens(kSlateThemeResource, ThemeMode::Dark));
    EXPECT_EQ(SyntaxTheme::active(), syntax_resource(":/themes/dark.json"));
    // Fusion, inside the proxy that draws dialog icons in the theme's colour.
    const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), manager.tokens().chrome);
    EXPECT_EQ(window.styleSheet(), build_stylesheet(manager.tokens()));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());  // never on the application
    EXPECT_EQ(stored(), std::make_pair(QString("<none>"), QString("<none>")));
    EXPECT_FALSE(QFile::exists(profile.file()));
    EXPECT_TRUE(capture.warnings().isEmpty());
}

TEST_F(ThemeManagerTest, RestoresAStoredBuiltInChoice) {
    const struct {
        const char* theme;
        const char* scheme;
        const char* theme_id;
        const char* scheme_id;
    } rows[] = {
        {"graphite", "light", "graphite", "light"},
        {"graphite", "sepia", "graphite", "dark"},  // an unknown scheme falls back to dark
        {"Graphite", "light", "slate", "light"},    // exact ids only
        {"", "", "slate", "dark"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.theme) + "/" + row.scheme);
        zun_test::TempSettingsProfile fresh;
        store(row.theme, row.scheme);
        ThemeManager m;
        m.initFromSettings();
        EXPECT_EQ(m.themeId(), row.theme_id);
        EXPECT_EQ(m.schemeId(), row.scheme_id);
        EXPECT_EQ(stored(), std::make_pair(QString(row.theme), QString(row.scheme)));  // nothing written back
    }
    store("graphite", "light");
    manager.initFromSettings();
    EXPECT_EQ(manager.direction(), ThemeDirection::Graphite);
    EXPECT_EQ(manager.mode(), ThemeMode::Light);
    EXPECT_EQ(manager.tokens(), resource_tokens(kGraphiteThemeResource, ThemeMode::Light));
    EXPECT_EQ(SyntaxTheme::active(), syntax_resource(":/themes/light.json"));
}

TEST_F(ThemeManagerTest, PendingRestoreIsCompletedByThePluginThemesWithoutWriting) {
    store("sea", "dusk");
    manager.initFromSettings();
    EXPECT_EQ(manager.themeId(), "slate");  // "dusk" is neither dark nor light
    EXPECT_EQ(manager.schemeId(), "dark");

    // Anything the manager wrote from now on would show here.
    store("sea", "dawn");
    SignalLog log(manager);
    manager.setPluginThemes(docs({sea()}));

    EXPECT_EQ(log.names, (QStringList{"themeChanged", "themesChanged"}));
    EXPECT_EQ(manager.themeId(), "sea");
    EXPECT_EQ(manager.schemeId(), "dusk");
    EXPECT_EQ(manager.direction(), ThemeDirection::Graphite);
    EXPECT_EQ(manager.mode(), ThemeMode::Dark);
    EXPECT_EQ(stored(), std::make_pair(QString("sea"), QString("dawn")));

    // The restore is consumed: a later hand-over does not switch again.
    manager.setScheme("night");
    manager.setPluginThemes(docs({sea()}));
    EXPECT_EQ(manager.schemeId(), "night");
}

TEST_F(ThemeManagerTest, PendingRestoreIsConsumedEvenWhenItsThemeIsMissing) {
    store("sea", "dusk");
    manager.initFromSettings();
    manager.setPluginThemes({});
    manager.setPluginThemes(docs({sea()}));
    EXPECT_EQ(manager.themeId(), "slate");
}

TEST_F(ThemeManagerTest, AnExplicitSwitchCancelsThePendingRestore) {
    store("sea", "dusk");
    manager.initFromSettings();
    manager.setScheme("light");
    EXPECT_EQ(stored(), std::make_pair(QString("slate"), QString("light")));

    SignalLog log(manager);
    manager.setPluginThemes(docs({sea()}));
    EXPECT_EQ(log.names, QStringList{"themesChanged"});
    EXPECT_EQ(manager.themeId(), "slate");
    EXPECT_EQ(manager.schemeId(), "light");
}

TEST_F(ThemeManagerTest, SetThemeSwitchesOnlyToAnotherExistingTheme) {
    manager.initFromSettings();
    manager.setScheme("light");
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);

    for (const char* id : {"Graphite", "slate", "sea", ""}) manager.setTheme(id);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(manager.themeId(), "slate");

    manager.setTheme("graphite");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.themeId(), "graphite");
    EXPECT_EQ(manager.schemeId(), "light");  // the scheme is kept
    EXPECT_EQ(manager.tokens(), resource_tokens(kGraphiteThemeResource, ThemeMode::Light));
    EXPECT_EQ(stored(), std::make_pair(QString("graphite"), QString("light")));

    manager.setDirection(ThemeDirection::Graphite);
    EXPECT_EQ(changed.count(), 1);
    manager.setDirection(static_cast<ThemeDirection>(7));  // any other value is Slate
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(manager.themeId(), "slate");
    EXPECT_EQ(manager.direction(), ThemeDirection::Slate);
}

TEST_F(ThemeManagerTest, SchemeAndModeSettersOfBuiltInThemes) {
    manager.initFromSettings();
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    for (const char* id : {"dark", "Light", "dusk", ""}) manager.setScheme(id);
    manager.setMode(ThemeMode::Dark);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored().first, "<none>");

    manager.setMode(ThemeMode::Light);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.schemeId(), "light");
    EXPECT_EQ(manager.tokens(), resource_tokens(kSlateThemeResource, ThemeMode::Light));
    EXPECT_EQ(SyntaxTheme::active(), syntax_resource(":/themes/light.json"));
    EXPECT_EQ(stored(), std::make_pair(QString("slate"), QString("light")));
    manager.setMode(static_cast<ThemeMode>(5));  // any other value is dark
    EXPECT_EQ(manager.schemeId(), "dark");
}

TEST_F(ThemeManagerTest, PluginThemeSchemesAndTheirSetters) {
    manager.initFromSettings();
    manager.setPluginThemes(docs({plugin_theme("ink", "slate", {{"dusk", "dark", "Dusk", "#101010"},
                                                                {"night", "dark", "Night", "#000010"}})}));
    manager.setTheme("ink");
    EXPECT_EQ(manager.schemeId(), "dusk");  // "dark" is not one of its ids: the first dark scheme
    EXPECT_EQ(stored(), std::make_pair(QString("ink"), QString("dusk")));

    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    manager.setScheme("light");
    manager.setScheme("dark");
    manager.setMode(ThemeMode::Light);  // it has no light scheme
    manager.setScheme("dusk");
    EXPECT_EQ(changed.count(), 0);

    manager.setScheme("night");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.tokens().bg, QColor(0, 0, 0x10));

    // Back to a built-in theme: the plug-in scheme id is no built-in one.
    manager.setTheme("graphite");
    EXPECT_EQ(manager.schemeId(), "dark");
    EXPECT_EQ(stored(), std::make_pair(QString("graphite"), QString("dark")));
}

TEST_F(ThemeManagerTest, APluginSchemeBringsColoursAndSyntaxAndItsBaseTheMetrics) {
    manager.initFromSettings();
    manager.setPluginThemes(docs({sea()}));
    manager.setTheme("sea");
    ASSERT_EQ(manager.schemeId(), "dusk");
    const ThemeTokens& t = manager.tokens();
    EXPECT_EQ(t.bg, QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(t.rowH, 20);  // Graphite's metrics
    EXPECT_EQ(t.density, "dense");
    EXPECT_EQ(t.chromeKind, "win");
    EXPECT_EQ(SyntaxTheme::style_for(2, QPalette()).color, QColor(0x12, 0x34, 0x56));

    // Without a syntax theme of its own a scheme gets the built-in one of its kind.
    manager.setScheme("dawn");
    EXPECT_EQ(manager.mode(), ThemeMode::Light);
    EXPECT_TRUE(manager.tokens().syn.isEmpty());
    EXPECT_EQ(SyntaxTheme::active(), syntax_resource(":/themes/light.json"));
    manager.setMode(ThemeMode::Dark);
    EXPECT_EQ(manager.schemeId(), "dusk");  // the first dark scheme
}

TEST_F(ThemeManagerTest, SkipsReservedRepeatedEmptyAndIncompleteThemes) {
    manager.initFromSettings();
    ThemeDocument no_schemes;
    no_schemes.id = "bare";
    no_schemes.name.text = "Bare";
    QJsonObject incomplete = complete_syntax("#111111");
    incomplete.remove("table_header");
    std::vector<ThemeDocument> list;
    list.push_back(plugin_theme("slate", "slate", {{"dark", "dark", "", "#101010"}}));
    list.push_back(plugin_theme("sea", "slate", {{"dark", "dark", "", "#101010"}}));
    list.push_back(plugin_theme("sea", "graphite", {{"dark", "dark", "", "#202020"}}));
    list.push_back(no_schemes);
    list.push_back(plugin_theme("part", "slate", {{"light", "light", "", "#fefefe"},
                                                  {"dark", "dark", "", "#101010", incomplete}}));
    list.push_back(plugin_theme("plain", "slate", {{"dark", "dark", "", "#101010", QJsonObject()}}));  // syn "{}"
    list.push_back(plugin_theme("whole", "slate", {{"dark", "dark", "", "#101010", complete_syntax("#222222")}}));
    list.push_back(plugin_theme("graphite", "graphite", {{"dark", "dark", "", "#101010"}}));

    zun_test::QtMessageCapture capture;
    SignalLog log(manager);
    manager.setPluginThemes(std::move(list));

    EXPECT_EQ(capture.warnings(),
              (QStringList{kSkipped.arg("slate"), kSkipped.arg("sea"), kSkipped.arg("bare"), kSkipped.arg("part"),
                           kSkipped.arg("plain"), kSkipped.arg("graphite")}));
    EXPECT_EQ(log.names, QStringList{"themesChanged"});  // the active theme is built in
    ASSERT_NE(manager.plugin_theme("sea"), nullptr);
    EXPECT_EQ(manager.plugin_theme("sea")->base, ThemeDirection::Slate);  // the first one
    EXPECT_NE(manager.plugin_theme("whole"), nullptr);
    EXPECT_EQ(manager.plugin_theme("part"), nullptr);
    EXPECT_EQ(manager.plugin_theme("Sea"), nullptr);
    const std::vector<ThemeInfo> rows = manager.themes("en");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].id, "sea");
    EXPECT_EQ(rows[3].id, "whole");
}

TEST_F(ThemeManagerTest, RemovingTheActivePluginThemeFallsBackToSlateOfTheSameKind) {
    manager.initFromSettings();
    manager.setPluginThemes(docs({sea()}));
    manager.setTheme("sea");
    manager.setScheme("dawn");
    ASSERT_EQ(manager.mode(), ThemeMode::Light);

    SignalLog log(manager);
    manager.setPluginThemes({});
    EXPECT_EQ(log.names, (QStringList{"themeChanged", "themesChanged"}));
    EXPECT_EQ(manager.themeId(), "slate");
    EXPECT_EQ(manager.schemeId(), "light");
    EXPECT_EQ(manager.direction(), ThemeDirection::Slate);
    EXPECT_EQ(manager.tokens(), resource_tokens(kSlateThemeResource, ThemeMode::Light));
    EXPECT_EQ(stored(), std::make_pair(QString("slate"), QString("light")));
}

TEST_F(ThemeManagerTest, HandingOverTheSameActiveThemeAgainChangesNothing) {
    manager.initFromSettings();
    manager.setPluginThemes(docs({sea()}));
    manager.setTheme("sea");
    manager.setScheme("night");
    store("x", "y");

    SignalLog log(manager);
    manager.setPluginThemes(docs({plugin_theme("other", "slate", {{"dark", "dark", "", "#101010"}}), sea()}));
    EXPECT_EQ(log.names, QStringList{"themesChanged"});
    EXPECT_EQ(stored(), std::make_pair(QString("x"), QString("y")));

    // Its active scheme gone: the first scheme of the same kind takes over.
    log.names.clear();
    manager.setPluginThemes(docs({plugin_theme("sea", "slate", {{"dusk", "dark", "Dusk", "#303030"}})}));
    EXPECT_EQ(log.names, (QStringList{"themeChanged", "themesChanged"}));
    EXPECT_EQ(manager.schemeId(), "dusk");
    EXPECT_EQ(manager.direction(), ThemeDirection::Slate);
    EXPECT_EQ(manager.tokens().bg, QColor(0x30, 0x30, 0x30));
    EXPECT_EQ(manager.tokens().rowH, 24);
    EXPECT_EQ(stored(), std::make_pair(QString("sea"), QString("dusk")));
}

TEST_F(ThemeManagerTest, ThemeRowsAreLocalized) {
    const QJsonObject i18n{
        {"i18n", QJsonObject{{"ru", QJsonObject{{"name", "Море"}, {"description", "Синее"}}}}},
        {"description", "Blue"}};
    std::vector<ThemeDocument> list;
    list.push_back(plugin_theme("sea", "graphite", {{"dawn", "light", "Dawn", "#f0f0f0"}}, i18n));
    list.push_back(plugin_theme("ink", "slate", {{"dark", "dark", "", "#101010"}}));
    manager.setPluginThemes(std::move(list));

    const std::vector<ThemeInfo> ru = manager.themes("ru");
    ASSERT_EQ(ru.size(), 4u);
    EXPECT_EQ(ru[0].id, "slate");
    EXPECT_EQ(ru[0].name, "Slate");
    EXPECT_EQ(ru[1].id, "graphite");
    EXPECT_EQ(ru[1].name, "Graphite");
    for (int i : {0, 1}) {
        EXPECT_TRUE(ru[size_t(i)].builtin);
        EXPECT_TRUE(ru[size_t(i)].description.isEmpty());
        ASSERT_EQ(ru[size_t(i)].schemes.size(), 2u);
        EXPECT_EQ(ru[size_t(i)].schemes[0].id, "light");
        EXPECT_EQ(ru[size_t(i)].schemes[0].kind, ThemeMode::Light);
        EXPECT_EQ(ru[size_t(i)].schemes[1].id, "dark");
        EXPECT_EQ(ru[size_t(i)].schemes[1].kind, ThemeMode::Dark);
        EXPECT_TRUE(ru[size_t(i)].schemes[0].name.isEmpty());
    }
    EXPECT_EQ(ru[2].name, "Море");
    EXPECT_EQ(ru[2].description, "Синее");
    EXPECT_FALSE(ru[2].builtin);
    ASSERT_EQ(ru[2].schemes.size(), 1u);
    EXPECT_EQ(ru[2].schemes[0].name, "Dawn");
    EXPECT_EQ(ru[3].name, "INK");  // no Russian name: the default one

    const std::vector<ThemeInfo> es = manager.themes("es");
    EXPECT_EQ(es[2].name, "SEA");
    EXPECT_EQ(es[2].description, "Blue");

    EXPECT_EQ(plugin_theme_caption(ru), " · Море — Синее");
    EXPECT_EQ(plugin_theme_caption(es), " · SEA — Blue");
    std::vector<ThemeInfo> two = es;
    two[3].description = "Dark %1";
    EXPECT_EQ(plugin_theme_caption(two), " · SEA — Blue · INK — Dark %1");
}

TEST_F(ThemeManagerTest, StylesParentlessWindowsAsTheyComeAndGo) {
    manager.initFromSettings();
    manager.setScheme("light");
    const QString light_sheet = build_stylesheet(manager.tokens());

    // Created after the switch: styled when polished.
    auto later = std::make_unique<QWidget>();
    EXPECT_TRUE(later->styleSheet().isEmpty());
    later->ensurePolished();
    EXPECT_EQ(later->styleSheet(), light_sheet);

    // A window with its own sheet is left alone, now and at the next switch.
    QWidget own;
    own.setStyleSheet("QWidget { color: red; }");
    own.ensurePolished();
    // A child widget is never styled.
    QWidget parent;
    QWidget child(&parent);
    child.ensurePolished();
    EXPECT_TRUE(child.styleSheet().isEmpty());

    // A tracked window that gains a parent is cleared at the next switch.
    QWidget holder;
    auto adopted = std::make_unique<QWidget>();
    adopted->ensurePolished();
    ASSERT_EQ(adopted->styleSheet(), light_sheet);
    adopted->setParent(&holder);

    later.reset();  // a tracked window that is gone is dropped
    manager.setTheme("graphite");
    const QString graphite_sheet = build_stylesheet(manager.tokens());
    ASSERT_NE(graphite_sheet, light_sheet);
    EXPECT_EQ(own.styleSheet(), "QWidget { color: red; }");
    EXPECT_TRUE(adopted->styleSheet().isEmpty());
    EXPECT_EQ(holder.styleSheet(), graphite_sheet);
    EXPECT_EQ(parent.styleSheet(), graphite_sheet);
    EXPECT_TRUE(child.styleSheet().isEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    QWidget shown;
    shown.show();
    EXPECT_EQ(shown.styleSheet(), graphite_sheet);
}

// The palette follows every switch.
TEST_F(ThemeManagerTest, InstallsThePaletteOfEachSwitch) {
    manager.initFromSettings();
    manager.setTheme("graphite");
    manager.setScheme("light");
    const QPalette palette = QApplication::palette();
    const ThemeTokens& t = manager.tokens();
    EXPECT_EQ(palette.color(QPalette::Base), t.bg);
    EXPECT_EQ(palette.color(QPalette::Highlight), t.sel);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), t.textFaint);
}

}  // namespace
}  // namespace zun_app
