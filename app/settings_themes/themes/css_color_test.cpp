#include "app/settings_themes/themes/css_color.h"

#include <QColor>
#include <QRgba64>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "qt_message_capture.h"

namespace zun_app {
namespace {

struct Accepted {
    const char* text;
    int red, green, blue;  // 16-bit channels
    int alpha;             // 16-bit
};

constexpr int k8 = 257;  // one 8-bit step in 16-bit channels

// Every form the grammar accepts, with the exact 16-bit result.
TEST(ParseCssColor, AcceptsHexAndRgbForms) {
    const Accepted rows[] = {
        {"#4c8dff", 0x4c * k8, 0x8d * k8, 0xff * k8, 65535},
        {"  #4c8dff \t", 0x4c * k8, 0x8d * k8, 0xff * k8, 65535},
        {"#4C8DFF", 0x4c * k8, 0x8d * k8, 0xff * k8, 65535},
        {"#fa0", 255 * k8, 0xaa * k8, 0, 65535},
        {"#804c8dff", 0x4c * k8, 0x8d * k8, 0xff * k8, 0x80 * k8},  // alpha first
        {"#fff000000", 65535, 0, 0, 65535},                        // three digits per channel
        {"#ffff00000000", 65535, 0, 0, 65535},                     // four digits per channel
        {"#12340000abcd", 0x1234, 0, 0xabcd, 65535},
        {"rgba(255,255,255,0.07)", 65535, 65535, 65535, 4587},
        {"rgb(1, 2, 3)", 1 * k8, 2 * k8, 3 * k8, 65535},
        {"rgb( 1 ,2 , 3 )", 1 * k8, 2 * k8, 3 * k8, 65535},
        {"rgba(10,20,30)", 10 * k8, 20 * k8, 30 * k8, 65535},
        {"rgb(10,20,30,0.5)", 10 * k8, 20 * k8, 30 * k8, 32768},
        {"rgba(0,0,0,.5)", 0, 0, 0, 32768},
        {"rgba(0,0,0,0.55)", 0, 0, 0, 36044},
        {"rgba(0,0,0,1)", 0, 0, 0, 65535},
        {"rgba(0,0,0,0)", 0, 0, 0, 0},
        {"rgba(0,0,0,2)", 0, 0, 0, 65535},  // clamped
        {"rgba(0,0,0,007.5)", 0, 0, 0, 65535},
        {"rgb(007,0255,0)", 7 * k8, 255 * k8, 0, 65535},
        {"\nrgb(1,2,3)\n", 1 * k8, 2 * k8, 3 * k8, 65535},
    };
    for (const Accepted& row : rows) {
        SCOPED_TRACE(row.text);
        const QColor color = parse_css_color(QString::fromUtf8(row.text));
        ASSERT_TRUE(color.isValid());
        EXPECT_EQ(color.spec(), QColor::Rgb);
        const QRgba64 c = color.rgba64();
        EXPECT_EQ(c.red(), row.red);
        EXPECT_EQ(c.green(), row.green);
        EXPECT_EQ(c.blue(), row.blue);
        EXPECT_EQ(c.alpha(), row.alpha);
    }
}

TEST(ParseCssColor, RejectsEverythingElse) {
    const char* rows[] = {
        "",
        "   ",
        "red",
        "transparent",
        "#",
        "#12",
        "#12345",    // five digits
        "#1234567",  // seven
        "#1234567890",
        "#ggg",
        "#12 34 56",
        "RGB(1,2,3)",
        "Rgba(1,2,3)",
        "rgb(1,2,3,)",  // trailing comma
        "rgba(1,2,3,50%)",
        "rgba(1,2,3,1.)",
        "rgba(1,2,3,+0.5)",
        "rgba(1,2,3,1e-1)",
        "rgba(1,2,3,-0.5)",
        "rgb(-1,2,3)",
        "rgb(256,0,0)",
        "rgb(0,0,1000)",
        "rgb(99999999999999999999,0,0)",  // too long for an integer
        "rgb(1.5,2,3)",
        "rgb(1,2)",
        "rgb(1,2,3,4,5)",
        "rgb 1,2,3",
        "rgb(1,2,3) x",
        "rgb(1,2,3)\nrgb(1,2,3)",
        "hsl(0,0%,0%)",
        "rgb(\xd9\xa1,2,3)",  // an Arabic-Indic digit one
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_css_color(QString::fromUtf8(text)).isValid());
    }
}

// A parser never logs, also when the alpha has to be clamped.
TEST(ParseCssColor, NeverLogs) {
    zun_test::QtMessageCapture capture;
    EXPECT_TRUE(parse_css_color("rgba(1,2,3,2)").isValid());
    EXPECT_FALSE(parse_css_color("rgb(300,2,3)").isValid());
    EXPECT_TRUE(capture.all().isEmpty()) << capture.all().join('\n').toStdString();
}

TEST(CssRgba, WritesAlphaFromTheFractionWithThreeDecimals) {
    QColor tenth(1, 2, 3);
    tenth.setAlphaF(0.10f);  // alpha() is 26, and 26/255 would print 0.102
    QColor seven_hundredths(255, 255, 255);
    seven_hundredths.setAlphaF(0.07f);
    const struct {
        QColor color;
        const char* text;
    } rows[] = {
        {QColor(35, 39, 47), "rgba(35,39,47,1.000)"},
        {tenth, "rgba(1,2,3,0.100)"},
        {seven_hundredths, "rgba(255,255,255,0.070)"},
        {parse_css_color("rgba(76,141,255,0.16)"), "rgba(76,141,255,0.160)"},
        {parse_css_color("rgba(255,255,255,0.035)"), "rgba(255,255,255,0.035)"},
        {QColor(10, 20, 30, 0), "rgba(10,20,30,0.000)"},
        {QColor(Qt::transparent), "rgba(0,0,0,0.000)"},
        {QColor(), "rgba(0,0,0,1.000)"},  // invalid
        {QColor::fromRgba64(0x1234, 0x5678, 0x9abc, 0xffff), "rgba(18,86,154,1.000)"},
        {QColor::fromHsv(0, 255, 255), "rgba(255,0,0,1.000)"},  // other specs convert
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(css_rgba(row.color), QString::fromLatin1(row.text));
    }
}

}  // namespace
}  // namespace zun_app
