#include "app/settings_themes/themes/ui_theme_document.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/themes/css_color.h"

namespace zun_app {
namespace {

QByteArray read_resource(const char* path) {
    QFile file{QLatin1String(path)};
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The names of the fields in which two records differ.
std::string differences(const ThemeTokens& a, const ThemeTokens& b) {
    std::string out;
    auto note = [&out](bool same, const char* name) {
        if (!same) out += std::string(name) + " ";
    };
    for (const TokenColorField& f : required_color_fields()) note(a.*f.member == b.*f.member, f.key);
    for (const TokenColorField& f : optional_color_fields()) note(a.*f.member == b.*f.member, f.key);
    note(a.rainbow == b.rainbow, "rainbow");
    note(a.fileDots == b.fileDots, "fileDots");
    note(a.syn == b.syn, "syn");
    note(a.rowH == b.rowH, "rowH");
    note(a.fontSize == b.fontSize, "fontSize");
    note(a.uiFont == b.uiFont, "uiFont");
    note(a.tabH == b.tabH, "tabH");
    note(a.radius == b.radius, "radius");
    note(a.railW == b.railW, "railW");
    note(a.railIcon == b.railIcon, "railIcon");
    note(a.statusH == b.statusH, "statusH");
    note(a.density == b.density, "density");
    note(a.mono == b.mono, "mono");
    note(a.chromeKind == b.chromeKind, "chromeKind");
    return out;
}

TEST(BuiltinThemes, BothResourcesParseForBothModes) {
    for (const char* path : {kSlateThemeResource, kGraphiteThemeResource}) {
        const QByteArray bytes = read_resource(path);
        ASSERT_FALSE(bytes.isEmpty()) << path << " is not compiled in";
        for (ThemeMode mode : {ThemeMode::Dark, ThemeMode::Light}) {
            QString error;
            const std::optional<ThemeTokens> tokens = parse_theme_tokens(bytes, mode, &error);
            ASSERT_TRUE(tokens) << path << ": " << error.toStdString();
            EXPECT_TRUE(error.isEmpty());
            EXPECT_TRUE(tokens->syn.isEmpty());
            EXPECT_EQ(tokens->fileDots, FileDots());
        }
    }
}

TEST(BuiltinThemes, CompiledSlateEqualsTheSlateResourceFieldByField) {
    const QByteArray bytes = read_resource(kSlateThemeResource);
    for (ThemeMode mode : {ThemeMode::Dark, ThemeMode::Light}) {
        SCOPED_TRACE(mode == ThemeMode::Dark ? "dark" : "light");
        const std::optional<ThemeTokens> parsed = parse_theme_tokens(bytes, mode, nullptr);
        ASSERT_TRUE(parsed);
        const ThemeTokens compiled = builtin_slate(mode);
        EXPECT_EQ(differences(compiled, *parsed), "");
        EXPECT_TRUE(compiled == *parsed);
    }
    EXPECT_NE(builtin_slate(ThemeMode::Dark).bg, builtin_slate(ThemeMode::Light).bg);
}

TEST(BuiltinThemes, MetricsOfBothResources) {
    const struct {
        const char* path;
        const char* chrome_kind;
        const char* mono;
        int row_h;
        double font_size;
        int ui_font, tab_h, radius;
        const char* density;
        int rail_w, rail_icon, status_h;
    } rows[] = {
        {kSlateThemeResource, "mac", "JetBrains Mono, ui-monospace, monospace", 24, 13.5, 13, 36, 6, "comfortable", 48,
         21, 24},
        {kGraphiteThemeResource, "win", "IBM Plex Mono, ui-monospace, monospace", 20, 12.5, 12, 32, 3, "dense", 44, 19,
         22},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        for (ThemeMode mode : {ThemeMode::Dark, ThemeMode::Light}) {
            const std::optional<ThemeTokens> t = parse_theme_tokens(read_resource(row.path), mode, nullptr);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->chromeKind, row.chrome_kind);
            EXPECT_EQ(t->mono, row.mono);
            EXPECT_EQ(t->rowH, row.row_h);
            EXPECT_EQ(t->fontSize, row.font_size);
            EXPECT_EQ(t->uiFont, row.ui_font);
            EXPECT_EQ(t->tabH, row.tab_h);
            EXPECT_EQ(t->radius, row.radius);
            EXPECT_EQ(t->density, row.density);
            EXPECT_EQ(t->railW, row.rail_w);
            EXPECT_EQ(t->railIcon, row.rail_icon);
            EXPECT_EQ(t->statusH, row.status_h);
        }
    }
}

TEST(BuiltinThemes, GraphiteLightColours) {
    const std::optional<ThemeTokens> t =
        parse_theme_tokens(read_resource(kGraphiteThemeResource), ThemeMode::Light, nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->bg, QColor(0xfb, 0xfb, 0xfa));
    EXPECT_EQ(t->hover, QColor(0, 0, 0, 11));  // a default
    EXPECT_EQ(t->projectMark, QColor(0x09, 0x77, 0x6a));
    EXPECT_EQ(t->scroll, parse_css_color("rgba(0,0,0,0.20)"));
    EXPECT_EQ(t->sheet, QColor(0xff, 0xfd, 0xfa));

    const std::optional<ThemeTokens> d =
        parse_theme_tokens(read_resource(kGraphiteThemeResource), ThemeMode::Dark, nullptr);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->accentText, QColor(0x06, 0x12, 0x0f));
    EXPECT_EQ(d->sheet, d->elevated);
    EXPECT_EQ(d->matchActive, parse_css_color("rgba(34,211,192,0.5)"));
}

QByteArray document_with(const char* blocks) {
    return QByteArray("{\"rowH\": 20, ") + blocks + "}";
}

QByteArray block_text() {
    const QByteArray slate = read_resource(kSlateThemeResource);
    return QJsonDocument(QJsonDocument::fromJson(slate).object().value("dark").toObject()).toJson();
}

TEST(ParseThemeTokens, ReadsOnlyTheBlockOfItsMode) {
    const QByteArray dark_only = "{\"dark\": " + block_text() + ", \"light\": \"garbage\"}";
    EXPECT_TRUE(parse_theme_tokens(dark_only, ThemeMode::Dark, nullptr));
    QString error;
    EXPECT_FALSE(parse_theme_tokens(dark_only, ThemeMode::Light, &error));
    EXPECT_EQ(error, "ui-theme JSON missing dark/light color block");
}

TEST(ParseThemeTokens, MetricsOfTheWrongKindKeepTheirDefaults) {
    const QByteArray doc = "{\"rowH\": 22.5, \"fontSize\": 15, \"tabH\": \"30\", \"radius\": 1e30, \"railW\": 40,"
                           " \"density\": 5, \"mono\": \"Mono\", \"dark\": " +
                           block_text() + "}";
    const std::optional<ThemeTokens> t = parse_theme_tokens(doc, ThemeMode::Dark, nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rowH, 24);
    EXPECT_EQ(t->fontSize, 15.0);
    EXPECT_EQ(t->tabH, 36);
    EXPECT_EQ(t->radius, 6);
    EXPECT_EQ(t->railW, 40);
    EXPECT_EQ(t->density, "");
    EXPECT_EQ(t->mono, "Mono");
    EXPECT_EQ(t->chromeKind, "");
}

// Every bad document gives no tokens and exactly its one message.
TEST(ParseThemeTokens, RejectsBadDocumentsWithOneMessage) {
    const QByteArray slate = read_resource(kSlateThemeResource);
    QByteArray deep;
    for (int i = 0; i < 2000; ++i) deep += "{\"a\":";
    deep += "1";
    for (int i = 0; i < 2000; ++i) deep += "}";
    const QString parse_error = "ui-theme JSON parse error: ";
    const QString not_object = "ui-theme JSON root is not an object";
    const QString missing_block = "ui-theme JSON missing dark/light color block";
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;  // for parse errors, the start
        bool prefix;
    } rows[] = {
        {"truncated", slate.left(slate.size() / 2), parse_error, true},
        {"empty", QByteArray(), parse_error, true},
        {"not JSON", "theme", parse_error, true},
        {"2000 deep", deep, parse_error, true},
        {"array root", "[]", not_object, false},
        {"number root", "42", parse_error, true},  // the parser takes objects and arrays only
        {"array of objects", "[{\"dark\": {}}]", not_object, false},
        {"no blocks", document_with("\"name\": \"X\""), missing_block, false},
        {"empty block", document_with("\"dark\": {}"), missing_block, false},
        {"array block", document_with("\"dark\": []"), missing_block, false},
        {"string block", document_with("\"dark\": \"#fff\""), missing_block, false},
        {"malformed colour", document_with("\"dark\": {\"bg\": \"#fff\"}"),
         "ui-theme JSON has a missing or malformed color", false},
        {"malformed optional", "{\"dark\": " + block_text().replace("\"bg\"", "\"hover\": 1, \"bg\"") + "}",
         "ui-theme JSON has a malformed optional color", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        EXPECT_FALSE(parse_theme_tokens(row.bytes, ThemeMode::Dark, &error));
        if (row.prefix) {
            EXPECT_TRUE(error.startsWith(row.message)) << error.toStdString();
            EXPECT_GT(error.size(), row.message.size());
            EXPECT_FALSE(error.contains("no error occurred")) << error.toStdString();
        } else {
            EXPECT_EQ(error, row.message);
        }
        EXPECT_FALSE(parse_theme_tokens(row.bytes, ThemeMode::Light, nullptr));
    }
}

}  // namespace
}  // namespace zun_app
