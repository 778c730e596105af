#include "app/settings_themes/themes/theme_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/themes/css_color.h"
#include "qt_message_capture.h"

namespace zun_app {
namespace {

// A scheme object with the 25 required colours.
QJsonObject scheme(const QString& id) {
    QJsonObject object{{"id", id}};
    int i = 0;
    for (const TokenColorField& field : required_color_fields())
        object.insert(QLatin1String(field.key), QStringLiteral("rgb(%1,0,0)").arg(i++));
    return object;
}

QJsonObject named(QJsonObject object, const QString& name) {
    object.insert("name", name);
    return object;
}

QJsonObject set(QJsonObject object, const QString& key, const QJsonValue& value) {
    object.insert(key, value);
    return object;
}

QJsonObject head(const QJsonArray& schemes) {
    return QJsonObject{{"id", "sea"}, {"name", "Sea"}, {"base", "slate"}, {"schemes", schemes}};
}

QByteArray bytes(const QJsonObject& document) { return QJsonDocument(document).toJson(QJsonDocument::Compact); }

struct Outcome {
    std::optional<ThemeDocument> document;
    QString error;
};

Outcome parse(const QByteArray& text) {
    Outcome outcome;
    outcome.document = parse_theme_document(text, &outcome.error);
    return outcome;
}
Outcome parse(const QJsonObject& document) { return parse(bytes(document)); }

TEST(ThemeDocument, MinimalDocumentWithAnUnnamedDarkScheme) {
    const Outcome out = parse(head({scheme("dark")}));
    ASSERT_TRUE(out.document) << out.error.toStdString();
    EXPECT_TRUE(out.error.isEmpty());
    const ThemeDocument& doc = *out.document;
    EXPECT_EQ(doc.id, "sea");
    EXPECT_EQ(doc.name.text, "Sea");
    EXPECT_TRUE(doc.name.by_language.isEmpty());
    EXPECT_TRUE(doc.description.text.isEmpty());
    EXPECT_EQ(doc.base, ThemeDirection::Slate);
    ASSERT_EQ(doc.schemes.size(), 1u);
    EXPECT_EQ(doc.schemes[0].id, "dark");
    EXPECT_EQ(doc.schemes[0].kind, ThemeMode::Dark);
    EXPECT_TRUE(doc.schemes[0].name.text.isEmpty());
    EXPECT_EQ(doc.schemes[0].tokens.accent, QColor(11, 0, 0));
    EXPECT_EQ(doc.schemes[0].tokens.sheet, doc.schemes[0].tokens.elevated);  // dark defaults
    EXPECT_EQ(doc.schemes[0].tokens.rowH, 24);                               // metrics untouched
}

TEST(ThemeDocument, ReadsTranslationsBaseKindsAndIgnoresMetrics) {
    QJsonObject doc = head({set(named(scheme("dawn"), "Dawn"), "kind", "light"), scheme("light"),
                            set(named(scheme("x"), "X"), "kind", "dark")});
    doc.insert("base", "graphite");
    doc.insert("description", "Calm colours");
    doc.insert("rowH", 40);
    doc.insert("i18n", QJsonObject{{"ru", QJsonObject{{"name", "Море"}, {"description", "Спокойные цвета"}}},
                                   {"es", QJsonObject{{"name", ""}}},  // empty: not stored
                                   {"de", "not an object"}});
    QJsonArray schemes = doc.value("schemes").toArray();
    QJsonObject first = schemes[0].toObject();
    first.insert("i18n", QJsonObject{{"ru", QJsonObject{{"name", "Рассвет"}}}});
    first.insert("rowH", 40);
    schemes[0] = first;
    doc.insert("schemes", schemes);

    const Outcome out = parse(doc);
    ASSERT_TRUE(out.document) << out.error.toStdString();
    const ThemeDocument& d = *out.document;
    EXPECT_EQ(d.base, ThemeDirection::Graphite);
    EXPECT_EQ(d.description.text, "Calm colours");
    EXPECT_EQ(d.name.in("ru"), "Море");
    EXPECT_EQ(d.name.in("es"), "Sea");
    EXPECT_EQ(d.name.in("de"), "Sea");
    EXPECT_EQ(d.name.by_language.size(), 1);
    EXPECT_EQ(d.description.in("ru"), "Спокойные цвета");
    ASSERT_EQ(d.schemes.size(), 3u);
    EXPECT_EQ(d.schemes[0].kind, ThemeMode::Light);
    EXPECT_EQ(d.schemes[0].name.in("ru"), "Рассвет");
    EXPECT_EQ(d.schemes[0].tokens.sheet, QColor(0xff, 0xfd, 0xfa));  // light defaults
    EXPECT_EQ(d.schemes[0].tokens.rowH, 24);
    EXPECT_EQ(d.schemes[1].kind, ThemeMode::Light);  // kind from the id
    EXPECT_EQ(d.schemes[2].kind, ThemeMode::Dark);
}

TEST(Localized, CollectsNonEmptyTranslations) {
    const QJsonObject object{{"name", "A"},
                             {"i18n", QJsonObject{{"ru", QJsonObject{{"name", "Б"}}},
                                                  {"es", QJsonObject{{"name", 5}}},
                                                  {"fr", QJsonObject{{"other", "x"}}}}}};
    const LocalizedText text = localized(object, "name");
    EXPECT_EQ(text.text, "A");
    EXPECT_EQ(text.by_language, (QHash<QString, QString>{{"ru", "Б"}}));
    EXPECT_TRUE(localized(QJsonObject{{"name", 1}, {"i18n", 2}}, "name").text.isEmpty());
    EXPECT_TRUE(localized(QJsonObject{{"i18n", 2}}, "name").by_language.isEmpty());
}

TEST(AliasTarget, BracesAroundAtLeastOneCharacter) {
    EXPECT_EQ(alias_target(QJsonValue("{accent}")), "accent");
    EXPECT_EQ(alias_target(QJsonValue("{a.b}")), "a.b");
    EXPECT_EQ(alias_target(QJsonValue("{.}")), ".");
    EXPECT_EQ(alias_target(QJsonValue("{}")), "");
    EXPECT_EQ(alias_target(QJsonValue("{x")), "");
    EXPECT_EQ(alias_target(QJsonValue(" {x}")), "");
    EXPECT_EQ(alias_target(QJsonValue(5)), "");
    EXPECT_EQ(alias_target(QJsonValue(QJsonObject())), "");
}

// Every way a document is refused, with its exact message.
TEST(ThemeDocument, RejectsEachFaultWithItsMessage) {
    const QString head_message = "a theme needs an id, a name of at most 32 characters and a description of at most 80";
    const QString scheme_message =
        "a scheme needs an id, and a name of at most 32 characters unless its id is light or dark";
    const QString n33(33, u'n');
    const QString d81(81, u'd');

    QJsonObject long_ru = head({scheme("dark")});
    long_ru.insert("i18n", QJsonObject{{"ru", QJsonObject{{"name", QString(33, u'ж')}}}});
    QJsonObject long_ru_description = head({scheme("dark")});
    long_ru_description.insert("i18n", QJsonObject{{"ru", QJsonObject{{"description", d81}}}});
    QJsonObject scheme_long_ru = named(scheme("s"), "S");
    scheme_long_ru.insert("i18n", QJsonObject{{"ru", QJsonObject{{"name", n33}}}});

    const struct {
        const char* name;
        QByteArray document;
        QString message;
    } rows[] = {
        {"array root", "[]", "theme document is not a JSON object (no error occurred)"},
        {"no id", bytes(set(head({scheme("dark")}), "id", "")), head_message},
        {"id a number", bytes(set(head({scheme("dark")}), "id", 7)), head_message},
        {"no name", bytes(set(head({scheme("dark")}), "name", "")), head_message},
        {"name of 33", bytes(set(head({scheme("dark")}), "name", n33)), head_message},
        {"russian name of 33", bytes(long_ru), head_message},
        {"description of 81", bytes(set(head({scheme("dark")}), "description", d81)), head_message},
        {"russian description of 81", bytes(long_ru_description), head_message},
        {"base Slate", bytes(set(head({scheme("dark")}), "base", "Slate")), "theme base must be slate or graphite"},
        {"no base", bytes(QJsonObject{{"id", "a"}, {"name", "A"}, {"schemes", QJsonArray{scheme("dark")}}}),
         "theme base must be slate or graphite"},
        {"schemes empty", bytes(head({})), "a theme needs at least one scheme"},
        {"schemes missing", bytes(QJsonObject{{"id", "a"}, {"name", "A"}, {"base", "slate"}}),
         "a theme needs at least one scheme"},
        {"schemes an object", bytes(set(head({}), "schemes", QJsonObject{{"dark", scheme("dark")}})),
         "a theme needs at least one scheme"},
        {"scheme not an object", bytes(head({5})), scheme_message},
        {"scheme without id", bytes(head({set(scheme(""), "name", "A")})), scheme_message},
        {"unnamed scheme", bytes(head({scheme("dusk")})), scheme_message},
        {"scheme name of 33", bytes(head({named(scheme("dark"), n33)})), scheme_message},
        {"scheme russian name of 33", bytes(head({scheme_long_ru})), scheme_message},
        {"named, no kind", bytes(head({named(scheme("dusk"), "Dusk")})), "scheme 'dusk' needs kind light or dark"},
        {"kind Dark", bytes(head({set(named(scheme("dusk"), "Dusk"), "kind", "Dark")})),
         "scheme 'dusk' needs kind light or dark"},
        {"id twice", bytes(head({scheme("dark"), set(scheme("dark"), "name", "Again")})),
         "scheme id 'dark' is used twice"},
        {"missing colour", bytes(head({set(scheme("dark"), "bg", "nope")})),
         "scheme 'dark': ui-theme JSON has a missing or malformed color"},
        {"malformed optional", bytes(head({set(scheme("dark"), "hover", 3)})),
         "scheme 'dark': ui-theme JSON has a malformed optional color"},
        {"syn not an object", bytes(head({set(scheme("light"), "syn", "x")})),
         "scheme 'light': ui-theme JSON: syn must be an object"},
        {"alias to nothing", bytes(head({set(scheme("dark"), "sel", "{nothing}")})),
         "scheme 'dark': alias {nothing} does not lead to a colour"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome out = parse(row.document);
        EXPECT_FALSE(out.document);
        EXPECT_EQ(out.error, row.message);
        EXPECT_FALSE(parse_theme_document(row.document, nullptr));
    }
}

TEST(ThemeDocument, LimitsAreInclusive) {
    QJsonObject doc = head({named(scheme("dark"), QString(32, u's'))});
    doc.insert("name", QString(32, u'n'));
    doc.insert("description", QString(80, u'd'));
    doc.insert("i18n", QJsonObject{{"ru", QJsonObject{{"name", QString(32, u'ж')}, {"description", QString(80, u'д')}}}});
    const Outcome out = parse(doc);
    ASSERT_TRUE(out.document) << out.error.toStdString();
    // Counted in UTF-16 units: 16 characters outside the BMP are 32 units.
    QString emoji;
    for (int i = 0; i < 16; ++i) emoji += QString::fromUtf8("\xF0\x9F\x8C\x8A");
    EXPECT_TRUE(parse(set(head({scheme("dark")}), "name", emoji)).document);
    EXPECT_FALSE(parse(set(head({scheme("dark")}), "name", emoji + "x")).document);
}

TEST(ThemeDocument, BadBytesAreRejectedWithTheParsersText) {
    QByteArray deep;
    for (int i = 0; i < 2000; ++i) deep += "[";
    for (int i = 0; i < 2000; ++i) deep += "]";
    QByteArray deep_scheme = "{\"id\":\"a\",\"name\":\"A\",\"base\":\"slate\",\"schemes\":[{\"id\":\"dark\",\"x\":";
    for (int i = 0; i < 2000; ++i) deep_scheme += "{\"a\":";
    deep_scheme += "1";
    for (int i = 0; i < 2000; ++i) deep_scheme += "}";
    deep_scheme += "}]}";
    const QByteArray good = bytes(head({scheme("dark")}));
    for (const QByteArray& text : {QByteArray(), QByteArray("{"), good.left(good.size() - 1), deep, deep_scheme}) {
        const Outcome out = parse(text);
        EXPECT_FALSE(out.document);
        EXPECT_TRUE(out.error.startsWith("theme document is not a JSON object (")) << out.error.toStdString();
        EXPECT_FALSE(out.error.contains("no error occurred"));
    }
    EXPECT_TRUE(parse(good).document);  // the others leave nothing behind
}

// Nesting as deep as the JSON parser allows is walked without trouble.
TEST(ResolveAliases, WalksDeeplyNestedSchemes) {
    QByteArray text = "{\"id\":\"a\",\"name\":\"A\",\"base\":\"slate\",\"schemes\":[";
    QJsonObject base = scheme("dark");
    base.insert("deep", QJsonValue());
    QByteArray scheme_text = bytes(base);
    QByteArray nested;
    for (int i = 0; i < 500; ++i) nested += "{\"a\":[";
    nested += "\"{accent}\"";
    for (int i = 0; i < 500; ++i) nested += "]}";
    scheme_text.replace("\"deep\":null", "\"deep\":" + nested);
    text += scheme_text + "]}";
    const Outcome out = parse(text);
    ASSERT_TRUE(out.document) << out.error.toStdString();

    QByteArray bad = text;
    bad.replace("\"{accent}\"", "\"{missing}\"");
    EXPECT_EQ(parse(bad).error, "scheme 'dark': alias {missing} does not lead to a colour");
}

ThemeTokens tokens_of(const QJsonObject& scheme_object) {
    const Outcome out = parse(head({scheme_object}));
    EXPECT_TRUE(out.document) << out.error.toStdString();
    return out.document ? out.document->schemes[0].tokens : ThemeTokens();
}

TEST(ResolveAliases, ResolvesChainsAndNestedPaths) {
    QJsonObject s = scheme("dark");
    s.insert("accent", "#4c8dff");
    s.insert("accentDim", "{accent}");
    s.insert("sel", "{accentDim}");  // two lookups
    s.insert("palette", QJsonObject{{"sea", "rgba(1,2,3,0.5)"}, {"deeper", QJsonObject{{"x", "#010203"}}}});
    s.insert("match", "{palette.sea}");
    s.insert("matchActive", "{palette.deeper.x}");
    s.insert("", QJsonObject{{"", "#0a0b0c"}});
    s.insert("warn", "{.}");  // empty parts name the empty key
    s.insert("rainbow", QJsonArray{"{accent}", "#000001", "#000002", "#000003", "#000004", "#000005", "#000006"});
    s.insert("fileDots", QJsonObject{{"pdf", "{palette.deeper.x}"}});
    s.insert("syn", QJsonObject{{"keyword", QJsonObject{{"color", "{accent}"}, {"bold", true}}}});
    const ThemeTokens t = tokens_of(s);
    const QColor accent(0x4c, 0x8d, 0xff);
    EXPECT_EQ(t.accent, accent);
    EXPECT_EQ(t.accentDim, accent);
    EXPECT_EQ(t.sel, accent);
    EXPECT_EQ(t.match, parse_css_color("rgba(1,2,3,0.5)"));
    EXPECT_EQ(t.matchActive, QColor(1, 2, 3));
    EXPECT_EQ(t.warn, QColor(10, 11, 12));
    EXPECT_EQ(t.rainbow[0], accent);
    EXPECT_EQ(t.fileDots.pdf, QColor(1, 2, 3));
    EXPECT_EQ(t.syn, QByteArray(R"({"keyword":{"bold":true,"color":"#4c8dff"}})"));
}

TEST(ResolveAliases, LooksUpTheSchemeAsWritten) {
    // "sel" -> "{accentDim}" -> "{accent}": each lookup reads the original
    // object, so the order in which members are resolved does not matter.
    QJsonObject s = scheme("dark");
    s.insert("accent", "#102030");
    s.insert("accentDim", "{accent}");
    s.insert("add", "{sel}");  // resolved before "sel" (keys are walked sorted)
    s.insert("sel", "{accentDim}");
    const ThemeTokens t = tokens_of(s);
    EXPECT_EQ(t.add, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(t.sel, QColor(0x10, 0x20, 0x30));
}

// A chain of n members between the value and the colour needs n+1 lookups.
QJsonObject chain(int members_between) {
    QJsonObject s = scheme("dark");
    s.insert("accent", "#abcdef");
    QString previous = "{accent}";
    for (int i = members_between; i >= 1; --i) {
        const QString name = QStringLiteral("m%1").arg(i);
        s.insert(name, previous);
        previous = "{" + name + "}";
    }
    s.insert("sel", previous);
    return s;
}

TEST(ResolveAliases, EightLookupsAtMost) {
    EXPECT_EQ(tokens_of(chain(7)).sel, QColor(0xab, 0xcd, 0xef));  // eight lookups
    const Outcome nine = parse(head({chain(8)}));
    EXPECT_FALSE(nine.document);
    // Eight lookups reach m1 to m8; the ninth, of {accent}, is refused.
    EXPECT_EQ(nine.error, "scheme 'dark': alias {accent} does not lead to a colour");
}

TEST(ResolveAliases, RefusesCyclesAndNonStrings) {
    QJsonObject cycle = scheme("dark");
    cycle.insert("accent", "{accentDim}");
    cycle.insert("accentDim", "{accent}");
    const Outcome c = parse(head({cycle}));
    EXPECT_FALSE(c.document);
    // "accent" is resolved first; its ninth lookup would be accentDim again.
    EXPECT_EQ(c.error, "scheme 'dark': alias {accentDim} does not lead to a colour");

    QJsonObject self = scheme("dark");
    self.insert("accent", "{accent}");
    EXPECT_EQ(parse(head({self})).error, "scheme 'dark': alias {accent} does not lead to a colour");

    const struct {
        const char* name;
        QJsonValue member;
        const char* alias;
    } rows[] = {
        {"object", QJsonObject{{"x", "#fff"}}, "{target}"},
        {"number", 5, "{target}"},
        {"null", QJsonValue::Null, "{target}"},
        {"array", QJsonArray{"#fff"}, "{target}"},
        {"through a string", "#fff", "{target.x}"},
        {"missing", QJsonValue::Undefined, "{target}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject s = scheme("dark");
        if (!row.member.isUndefined()) s.insert("target", row.member);
        s.insert("sel", QString::fromLatin1(row.alias));
        const QString path = QString::fromLatin1(row.alias).mid(1).chopped(1);
        EXPECT_EQ(parse(head({s})).error, "scheme 'dark': alias {" + path + "} does not lead to a colour");
    }
}

TEST(ResolveAliases, EveryStringTakesPart) {
    // A braced scheme name is an alias too; with no such member it rejects the scheme.
    EXPECT_EQ(parse(head({named(scheme("dark"), "{Night}")})).error,
              "scheme 'dark': alias {Night} does not lead to a colour");
    // Resolved to a text that is no colour: the colour reader refuses it.
    QJsonObject s = scheme("dark");
    s.insert("label", "Night");
    s.insert("bg", "{label}");
    EXPECT_EQ(parse(head({s})).error, "scheme 'dark': ui-theme JSON has a missing or malformed color");
    QJsonObject o = scheme("dark");
    o.insert("label", "Night");
    o.insert("hover", "{label}");
    EXPECT_EQ(parse(head({o})).error, "scheme 'dark': ui-theme JSON has a malformed optional color");
    // The name was read before resolution: it stays as written.
    QJsonObject n = named(scheme("dark"), "{accent}");
    const Outcome out = parse(head({n}));
    ASSERT_TRUE(out.document) << out.error.toStdString();
    EXPECT_EQ(out.document->schemes[0].name.text, "{accent}");
}

TEST(ThemeDocument, NeverLogs) {
    zun_test::QtMessageCapture capture;
    parse_theme_document("[", nullptr);
    parse_theme_document(bytes(head({set(scheme("dark"), "sel", "{x}")})), nullptr);
    parse_theme_document(bytes(head({scheme("dark")})), nullptr);
    EXPECT_TRUE(capture.all().isEmpty());
}

}  // namespace
}  // namespace zun_app
