#include "app/settings_themes/themes/syntax_theme.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace zun_app {
namespace {

using Theme = SyntaxTheme::Theme;
using Entry = Theme::Entry;

QByteArray read(const char* path) {
    QFile file{QLatin1String(path)};
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Entry entry_of(const Theme& theme, std::uint32_t id) {
    const auto it = theme.entries.find(id);
    return it == theme.entries.end() ? Entry() : it->second;
}

// Restores the active theme a test changes.
class ActiveThemeGuard {
public:
    ActiveThemeGuard() : saved_(SyntaxTheme::active()) {}
    ~ActiveThemeGuard() { SyntaxTheme::set_active(saved_); }

private:
    Theme saved_;
};

TEST(SyntaxTheme, ResourcesAreCompiledInAndMatchTheirTables) {
    QString error;
    const std::optional<Theme> dark = Theme::from_json(read(":/themes/dark.json"), &error);
    ASSERT_TRUE(dark) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // Two transcriptions of one table: the resource and the compiled-in copy.
    EXPECT_EQ(*dark, Theme::builtin_dark());
    EXPECT_EQ(dark->entries.size(), 16u);
    EXPECT_FALSE(entry_of(*dark, 0).color);
    EXPECT_TRUE(entry_of(*dark, 1).italic);
    EXPECT_TRUE(entry_of(*dark, 11).underline);

    const std::optional<Theme> light = Theme::from_json(read(":/themes/light.json"), &error);
    ASSERT_TRUE(light) << error.toStdString();
    const struct {
        std::uint32_t id;
        const char* color;
    } colours[] = {{1, "#008000"},  {2, "#0000ff"},  {3, "#267f99"},  {4, "#a31515"},  {5, "#098658"},
                   {6, "#000000"},  {7, "#795e26"},  {8, "#001080"},  {9, "#303030"},  {10, "#0000ff"},
                   {11, "#0000ee"}, {14, "#a31515"}, {15, "#795e26"}};
    Theme expected = Theme::builtin_dark();  // the same flags
    for (const auto& c : colours) expected.entries[c.id].color = QColor(QLatin1String(c.color));
    EXPECT_EQ(*light, expected);
    for (std::uint32_t id : {0u, 12u, 13u}) EXPECT_FALSE(entry_of(*light, id).color) << id;

    // Neither resource is complete: plain, emphasis and strong carry no colour.
    EXPECT_FALSE(SyntaxTheme::is_complete_theme_json(read(":/themes/dark.json")));
    EXPECT_FALSE(SyntaxTheme::is_complete_theme_json(read(":/themes/light.json")));
}

TEST(SyntaxTheme, FromJsonLaysClassesOverTheDarkTable) {
    EXPECT_EQ(Theme::from_json("{}").value(), Theme::builtin_dark());

    const std::optional<Theme> t = Theme::from_json(R"json({
        "comment": {"color": "#112233"},
        "keyword": {"bold": "yes", "underline": true},
        "plain": {"color": "darkred", "italic": true},
        "number": 5,
        "Keyword": {"color": "#ffffff"},
        "unknown": {"color": "#ffffff"}
    })json");
    ASSERT_TRUE(t);
    const Entry comment = entry_of(*t, 1);
    EXPECT_EQ(comment.color, QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(comment.italic);  // kept from the dark table
    const Entry keyword = entry_of(*t, 2);
    EXPECT_TRUE(keyword.bold);  // a string is no boolean: the default stays
    EXPECT_TRUE(keyword.underline);
    EXPECT_EQ(keyword.color, QColor(0x56, 0x9c, 0xd6));
    EXPECT_EQ(entry_of(*t, 0).color, QColor(139, 0, 0));  // Qt's colour syntax, names included
    EXPECT_TRUE(entry_of(*t, 0).italic);
    EXPECT_EQ(entry_of(*t, 5), entry_of(Theme::builtin_dark(), 5));  // a non-object is an empty object
    EXPECT_EQ(t->entries.size(), 16u);
}

TEST(SyntaxTheme, FromJsonErrors) {
    QString error;
    EXPECT_FALSE(Theme::from_json("[]", &error));
    EXPECT_EQ(error, "theme root is not a JSON object");
    EXPECT_FALSE(Theme::from_json("[{\"keyword\": {}}]", &error));
    EXPECT_EQ(error, "theme root is not a JSON object");

    for (const QByteArray& bad : {QByteArray("{\"keyword\":"), QByteArray(), QByteArray("{,}")}) {
        error.clear();
        EXPECT_FALSE(Theme::from_json(bad, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_NE(error, "no error occurred");
    }
    QByteArray deep;
    for (int i = 0; i < 2000; ++i) deep += "{\"a\":";
    for (int i = 0; i < 2000; ++i) deep += "}";
    EXPECT_FALSE(Theme::from_json(deep, &error));
    EXPECT_FALSE(Theme::from_json("[]"));  // no error pointer
}

// An unreadable colour would paint black: it reads as no colour, the palette's
// text, and the first one is named through the error text.
TEST(SyntaxTheme, AnInvalidColourFallsBackToThePaletteText) {
    QString error;
    const std::optional<Theme> t =
        Theme::from_json(R"({"keyword": {"color": "#12345"}, "string": {"color": 5}, "type": {"color": "#00ff00"}})",
                         &error);
    ASSERT_TRUE(t);
    EXPECT_FALSE(entry_of(*t, 2).color);
    EXPECT_TRUE(entry_of(*t, 2).bold);
    EXPECT_FALSE(entry_of(*t, 4).color);
    EXPECT_EQ(entry_of(*t, 3).color, QColor(0, 255, 0));
    EXPECT_EQ(error, "syntax class 'keyword' has no valid color ('#12345')");

    QPalette palette;
    palette.setColor(QPalette::Text, QColor(200, 210, 220));
    EXPECT_EQ(t->style_for(2, palette).color, QColor(200, 210, 220));

    // An invalid colour put into a table by hand is not painted either.
    Theme manual;
    manual.entries[6] = Entry{QColor(), true, false, false};
    EXPECT_EQ(manual.style_for(6, palette).color, QColor(200, 210, 220));
    EXPECT_TRUE(manual.style_for(6, palette).bold);
}

TEST(SyntaxTheme, StyleForUsesThePaletteWhereTheThemeHasNoColour) {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Text, QColor(1, 1, 1));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(2, 2, 2));
    const Theme dark = Theme::builtin_dark();

    const SyntaxStyle plain = dark.style_for(0, palette);
    EXPECT_EQ(plain.color, QColor(1, 1, 1));
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
    palette.setCurrentColorGroup(QPalette::Disabled);
    EXPECT_EQ(dark.style_for(0, palette).color, QColor(2, 2, 2));
    palette.setCurrentColorGroup(QPalette::Active);

    const SyntaxStyle link = dark.style_for(11, palette);
    EXPECT_EQ(link.color, QColor(0x56, 0x9c, 0xd6));
    EXPECT_TRUE(link.underline);
    const SyntaxStyle emphasis = dark.style_for(12, palette);
    EXPECT_EQ(emphasis.color, QColor(1, 1, 1));
    EXPECT_TRUE(emphasis.italic);

    const SyntaxStyle none = Theme().style_for(2, palette);  // no entry
    EXPECT_EQ(none.color, QColor(1, 1, 1));
    EXPECT_FALSE(none.bold);
    EXPECT_EQ(dark.style_for(99, palette).color, QColor(1, 1, 1));
}

TEST(SyntaxTheme, ActiveThemeIsReplacedAsAWhole) {
    ActiveThemeGuard guard;
    QPalette palette;
    SyntaxTheme::set_active(Theme::builtin_dark());
    EXPECT_EQ(SyntaxTheme::style_for(2, palette).color, QColor(0x56, 0x9c, 0xd6));

    QString error;
    ASSERT_TRUE(SyntaxTheme::load_active(":/themes/light.json", &error)) << error.toStdString();
    EXPECT_EQ(SyntaxTheme::style_for(2, palette).color, QColor(0, 0, 0xff));

    // Failures leave the active theme as it was.
    EXPECT_FALSE(SyntaxTheme::load_active(":/themes/missing.json", &error));
    EXPECT_EQ(error, "cannot open :/themes/missing.json");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bad = dir.filePath("bad.json");
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[1]");
    }
    EXPECT_FALSE(SyntaxTheme::load_active(bad, &error));
    EXPECT_EQ(error, "theme root is not a JSON object");
    EXPECT_FALSE(SyntaxTheme::load_active(bad));
    EXPECT_EQ(SyntaxTheme::style_for(2, palette).color, QColor(0, 0, 0xff));
}

TEST(SyntaxTheme, CompleteThemeNeedsAValidColourForEveryClass) {
    QJsonObject complete;
    for (const SyntaxTheme::ClassName& c : SyntaxTheme::kNames)
        complete.insert(QLatin1String(c.name), QJsonObject{{"color", "#808080"}});
    auto text = [](const QJsonObject& o) { return QJsonDocument(o).toJson(); };
    EXPECT_TRUE(SyntaxTheme::is_complete_theme_json(text(complete)));
    complete.insert("strong", QJsonObject{{"color", "red"}, {"bold", "not checked"}});  // Qt's names count
    EXPECT_TRUE(SyntaxTheme::is_complete_theme_json(text(complete)));

    const struct {
        const char* name;
        QJsonValue value;
    } faults[] = {
        {"missing", QJsonValue::Undefined},
        {"not an object", "#808080"},
        {"no color", QJsonObject{{"bold", true}}},
        {"color a number", QJsonObject{{"color", 8421504}}},
        {"unreadable color", QJsonObject{{"color", "#80808"}}},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        QJsonObject broken = complete;
        if (fault.value.isUndefined())
            broken.remove("table_header");
        else
            broken.insert("table_header", fault.value);
        EXPECT_FALSE(SyntaxTheme::is_complete_theme_json(text(broken)));
    }
    EXPECT_FALSE(SyntaxTheme::is_complete_theme_json("[]"));
    EXPECT_FALSE(SyntaxTheme::is_complete_theme_json("{"));
}

}  // namespace
}  // namespace zun_app
