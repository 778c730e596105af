#include "app/settings_themes/themes/theme_tokens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/ui_theme_document.h"

namespace zun_app {
namespace {

const QString kMissing = "ui-theme JSON has a missing or malformed color";
const QString kOptional = "ui-theme JSON has a malformed optional color";
const QString kSyn = "ui-theme JSON: syn must be an object";

// A block with the 25 required colours, each a different grey, and nothing else.
QJsonObject required_block() {
    QJsonObject block;
    int i = 0;
    for (const TokenColorField& field : required_color_fields())
        block.insert(QLatin1String(field.key), QStringLiteral("rgb(%1,%1,%1)").arg(10 + 5 * i++));
    return block;
}

QJsonObject with(QJsonObject block, const QString& key, const QJsonValue& value) {
    block.insert(key, value);
    return block;
}

QJsonArray colours(int n, const QString& colour = "#123456") {
    QJsonArray array;
    for (int i = 0; i < n; ++i) array.append(colour);
    return array;
}

QColor rgba8(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }

TEST(ThemeTokens, DefaultsAreInvalidColoursAndTheDefaultMetrics) {
    const ThemeTokens t;
    for (const TokenColorField& field : required_color_fields()) EXPECT_FALSE((t.*field.member).isValid()) << field.key;
    for (const TokenColorField& field : optional_color_fields()) EXPECT_FALSE((t.*field.member).isValid()) << field.key;
    EXPECT_TRUE(t.syn.isEmpty());
    EXPECT_EQ(t.rowH, 24);
    EXPECT_EQ(t.fontSize, 13.5);
    EXPECT_EQ(t.uiFont, 13);
    EXPECT_EQ(t.tabH, 36);
    EXPECT_EQ(t.radius, 6);
    EXPECT_EQ(t.railW, 48);
    EXPECT_EQ(t.railIcon, 21);
    EXPECT_EQ(t.statusH, 24);
    EXPECT_TRUE(t.density.isEmpty() && t.mono.isEmpty() && t.chromeKind.isEmpty());
}

TEST(ParseSchemeColors, ReadsTheRequiredColoursInFieldOrderAndCompletesTheRecord) {
    ThemeTokens t;
    QString error = "untouched";
    ASSERT_TRUE(parse_scheme_colors(required_block(), ThemeMode::Dark, &t, &error));
    EXPECT_EQ(error, "untouched");
    int i = 0;
    for (const TokenColorField& field : required_color_fields()) {
        const int v = 10 + 5 * i++;
        EXPECT_EQ(t.*field.member, rgba8(v, v, v)) << field.key;
    }
    for (const TokenColorField& field : optional_color_fields()) EXPECT_TRUE((t.*field.member).isValid()) << field.key;
    for (const QColor& c : t.rainbow) EXPECT_TRUE(c.isValid());
    for (const FileDotField& field : file_dot_fields()) EXPECT_FALSE((t.fileDots.*field.member).isValid());
    EXPECT_TRUE(t.syn.isEmpty());
    EXPECT_EQ(t.rowH, 24);  // metrics untouched
}

// Each failing block with the one message it gives; earlier steps win.
TEST(ParseSchemeColors, EveryFailureGivesItsMessage) {
    QJsonObject no_scroll = required_block();
    no_scroll.remove("scroll");
    QJsonArray bad_rainbow = colours(7);
    bad_rainbow[3] = "nope";
    QJsonArray rainbow_with_number = colours(7);
    rainbow_with_number[6] = 7;
    const struct {
        const char* name;
        QJsonObject block;
        QString message;
    } rows[] = {
        {"no scroll", no_scroll, kMissing},
        {"bg malformed", with(required_block(), "bg", "#12345"), kMissing},
        {"bg a number", with(required_block(), "bg", 0x123456), kMissing},
        {"text null", with(required_block(), "text", QJsonValue::Null), kMissing},
        {"accent a colour name", with(required_block(), "accent", "red"), kMissing},
        {"empty block", QJsonObject(), kMissing},
        {"required beats optional", with(with(required_block(), "warn", "x"), "hover", "x"), kMissing},
        {"rainbow of six", with(required_block(), "rainbow", colours(6)), kOptional},
        {"rainbow of eight", with(required_block(), "rainbow", colours(8)), kOptional},
        {"rainbow with nope", with(required_block(), "rainbow", bad_rainbow), kOptional},
        {"rainbow with a number", with(required_block(), "rainbow", rainbow_with_number), kOptional},
        {"rainbow 5", with(required_block(), "rainbow", 5), kOptional},
        {"rainbow an object", with(required_block(), "rainbow", QJsonObject{{"a", "#fff"}}), kOptional},
        {"fileDots pdf x", with(required_block(), "fileDots", QJsonObject{{"pdf", "x"}}), kOptional},
        {"fileDots csv null", with(required_block(), "fileDots", QJsonObject{{"csv", QJsonValue::Null}}), kOptional},
        {"hover null", with(required_block(), "hover", QJsonValue::Null), kOptional},
        {"hover a number", with(required_block(), "hover", 5), kOptional},
        {"hover an object", with(required_block(), "hover", QJsonObject()), kOptional},
        {"sheetCanvas malformed", with(required_block(), "sheetCanvas", "rgb(1,2)"), kOptional},
        {"optional beats syn", with(with(required_block(), "danger", "x"), "syn", 1), kOptional},
        {"syn array", with(required_block(), "syn", QJsonArray()), kSyn},
        {"syn string", with(required_block(), "syn", "x"), kSyn},
        {"syn null", with(required_block(), "syn", QJsonValue::Null), kSyn},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ThemeTokens t;
        QString error;
        EXPECT_FALSE(parse_scheme_colors(row.block, ThemeMode::Dark, &t, &error));
        EXPECT_EQ(error, row.message);
        ThemeTokens u;
        EXPECT_FALSE(parse_scheme_colors(row.block, ThemeMode::Light, &u, nullptr));  // no error pointer
    }
}

TEST(ParseSchemeColors, OptionalPartsThatAreGivenAreKept) {
    QJsonArray rainbow;
    for (int i = 0; i < 7; ++i) rainbow.append(QStringLiteral("rgb(%1,0,0)").arg(i));
    QJsonObject block = required_block();
    block.insert("rainbow", rainbow);
    block.insert("hover", "rgba(1,2,3,0.5)");
    block.insert("sheet", "#010203");
    block.insert("projectMark", "#aabbcc");
    block.insert("fileDots", QJsonObject{{"pdf", "#ff0000"}, {"md", "rgb(0,0,255)"}, {"unknown", "x"}});
    block.insert("syn", QJsonObject{{"keyword", QJsonObject{{"bold", true}, {"color", "#ffffff"}}}});

    ThemeTokens t;
    ASSERT_TRUE(parse_scheme_colors(block, ThemeMode::Dark, &t, nullptr));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(t.rainbow[size_t(i)], rgba8(i, 0, 0));
    EXPECT_EQ(t.hover, parse_css_color("rgba(1,2,3,0.5)"));
    EXPECT_EQ(t.sheet, rgba8(1, 2, 3));
    EXPECT_EQ(t.projectMark, rgba8(0xaa, 0xbb, 0xcc));
    EXPECT_EQ(t.fileDots.pdf, rgba8(255, 0, 0));
    EXPECT_EQ(t.fileDots.md, rgba8(0, 0, 255));
    EXPECT_FALSE(t.fileDots.cpp.isValid());
    EXPECT_EQ(t.syn, QByteArray(R"({"keyword":{"bold":true,"color":"#ffffff"}})"));
}

TEST(ParseSchemeColors, TolerantShapesOfOptionalParts) {
    ThemeTokens t;
    ASSERT_TRUE(parse_scheme_colors(with(required_block(), "fileDots", 5), ThemeMode::Dark, &t, nullptr));
    EXPECT_EQ(t.fileDots, FileDots());

    ThemeTokens u;
    ASSERT_TRUE(parse_scheme_colors(with(required_block(), "syn", QJsonObject()), ThemeMode::Dark, &u, nullptr));
    EXPECT_EQ(u.syn, QByteArray("{}"));

    // Without "syn" an earlier value stays.
    ThemeTokens v;
    v.syn = "{\"x\":1}";
    ASSERT_TRUE(parse_scheme_colors(required_block(), ThemeMode::Light, &v, nullptr));
    EXPECT_EQ(v.syn, QByteArray("{\"x\":1}"));
}

// The defaults table, for each mode: what a block without optional colours gets.
TEST(FillTokenDefaults, GivesEachModeItsDefaults) {
    ThemeTokens dark;
    ASSERT_TRUE(parse_scheme_colors(required_block(), ThemeMode::Dark, &dark, nullptr));
    ThemeTokens light;
    ASSERT_TRUE(parse_scheme_colors(required_block(), ThemeMode::Light, &light, nullptr));
    const QColor white(255, 255, 255), black(0, 0, 0);
    auto a = [](QColor c, int alpha) {
        c.setAlpha(alpha);
        return c;
    };
    const struct {
        QColor ThemeTokens::*member;
        const char* name;
        QColor dark, light;
    } rows[] = {
        {&ThemeTokens::hover, "hover", a(white, 14), a(black, 11)},
        {&ThemeTokens::scrim, "scrim", a(black, 71), rgba8(20, 24, 32, 36)},
        {&ThemeTokens::diffPillUnstaged, "diffPillUnstaged", a(white, 13), a(black, 10)},
        {&ThemeTokens::diffFiller, "diffFiller", a(white, 4), a(black, 5)},
        {&ThemeTokens::placeholderStripe, "placeholderStripe", a(white, 13), a(black, 11)},
        {&ThemeTokens::placeholderStripeAlt, "placeholderStripeAlt", a(white, 5), a(black, 5)},
        {&ThemeTokens::shadowDialog, "shadowDialog", a(black, 150), a(black, 56)},
        {&ThemeTokens::danger, "danger", rgba8(224, 119, 119), rgba8(179, 66, 58)},
        {&ThemeTokens::projectMark, "projectMark", dark.accent, light.accent},
        {&ThemeTokens::sheet, "sheet", dark.elevated, rgba8(0xff, 0xfd, 0xfa)},
        {&ThemeTokens::sheetInk, "sheetInk", rgba8(0xcd, 0xd2, 0xda), rgba8(0x2a, 0x26, 0x20)},
        {&ThemeTokens::sheetInkDim, "sheetInkDim", dark.textDim, rgba8(0x6b, 0x63, 0x58)},
        {&ThemeTokens::sheetCanvas, "sheetCanvas", dark.bg, rgba8(0xe7, 0xe6, 0xea)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dark.*row.member, row.dark);
        EXPECT_EQ(light.*row.member, row.light);
    }
    EXPECT_EQ(dark.hover.rgba64().alpha(), 14 * 257);
    EXPECT_EQ(dark.rainbow, rainbow_palette(true));
    EXPECT_EQ(light.rainbow, rainbow_palette(false));
    EXPECT_EQ(rainbow_palette(true)[0], rgba8(0xd9, 0xa5, 0x5b));
    EXPECT_EQ(rainbow_palette(true)[6], rgba8(0x5f, 0xc9, 0xc0));
    EXPECT_EQ(rainbow_palette(false)[0], rgba8(0x9a, 0x6b, 0x1f));
    EXPECT_EQ(rainbow_palette(false)[6], rgba8(0x0f, 0x8a, 0x80));
}

TEST(FillTokenDefaults, ReplacesTheRainbowOnlyWhenItsFirstColourIsMissing) {
    ThemeTokens t;
    t.rainbow[1] = rgba8(1, 1, 1);
    fill_token_defaults(&t, ThemeMode::Dark);
    EXPECT_EQ(t.rainbow, rainbow_palette(true));

    ThemeTokens u;
    u.rainbow[0] = rgba8(1, 1, 1);
    fill_token_defaults(&u, ThemeMode::Dark);
    EXPECT_EQ(u.rainbow[0], rgba8(1, 1, 1));
    EXPECT_FALSE(u.rainbow[1].isValid());
}

TEST(CopyMetrics, CopiesTheMetricsAndNothingElse) {
    ThemeTokens graphite;
    graphite.rowH = 20;
    graphite.fontSize = 12.5;
    graphite.uiFont = 12;
    graphite.tabH = 32;
    graphite.radius = 3;
    graphite.railW = 44;
    graphite.railIcon = 19;
    graphite.statusH = 22;
    graphite.density = "dense";
    graphite.mono = "IBM Plex Mono, ui-monospace, monospace";
    graphite.chromeKind = "win";
    graphite.bg = rgba8(9, 9, 9);

    ThemeTokens scheme;
    ASSERT_TRUE(parse_scheme_colors(with(required_block(), "syn", QJsonObject()), ThemeMode::Dark, &scheme, nullptr));
    const ThemeTokens before = scheme;
    copy_metrics(graphite, &scheme);
    EXPECT_EQ(scheme.rowH, 20);
    EXPECT_EQ(scheme.density, "dense");

    // Equal to the original with only the metrics of the source.
    ThemeTokens colours_only = before;
    colours_only.rowH = graphite.rowH;
    colours_only.fontSize = graphite.fontSize;
    colours_only.uiFont = graphite.uiFont;
    colours_only.tabH = graphite.tabH;
    colours_only.radius = graphite.radius;
    colours_only.railW = graphite.railW;
    colours_only.railIcon = graphite.railIcon;
    colours_only.statusH = graphite.statusH;
    colours_only.density = graphite.density;
    colours_only.mono = graphite.mono;
    colours_only.chromeKind = graphite.chromeKind;
    EXPECT_EQ(scheme, colours_only);
    EXPECT_EQ(scheme.syn, QByteArray("{}"));
}

TEST(ColorOf, NeverSetsOkToTrue) {
    const QJsonObject object{{"a", "#fff"}, {"b", "x"}, {"n", 5}};
    bool ok = false;
    EXPECT_TRUE(color_of(object, "a", &ok).isValid());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(color_of(object, "b", &ok).isValid());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(color_of(object, "n", &ok).isValid());  // a number reads as empty text
    EXPECT_FALSE(ok);
    EXPECT_FALSE(color_of(object, "missing", nullptr).isValid());
}

TEST(OptionalColor, LeavesAnAbsentKeyAloneAndStoresAnythingPresent) {
    const QJsonObject object{{"a", "#fff"}, {"b", "x"}, {"z", QJsonValue::Null}};
    QColor target(1, 2, 3);
    EXPECT_TRUE(optional_color(object, "missing", &target));
    EXPECT_EQ(target, rgba8(1, 2, 3));
    EXPECT_TRUE(optional_color(object, "a", &target));
    EXPECT_EQ(target, rgba8(255, 255, 255));
    EXPECT_FALSE(optional_color(object, "b", &target));
    EXPECT_FALSE(target.isValid());
    target = rgba8(1, 2, 3);
    EXPECT_FALSE(optional_color(object, "z", &target));
    EXPECT_FALSE(target.isValid());
}

}  // namespace
}  // namespace zun_app
