#include "app/text_view/editing/indent_style.h"

#include <string>

#include <gtest/gtest.h>

#include "editor/document/document.h"

namespace zun_app {
namespace {

using Kind = IndentStyle::TabBehavior;

std::string lines(int count, const std::string& line) {
    std::string out;
    for (int i = 0; i < count; ++i) out += line + "\n";
    return out;
}

TEST(IndentStyle, Detection) {
    struct Case {
        const char* what;
        std::string text;
        IndentStyle expected;
    };
    const std::vector<Case> cases{
        {"empty", "", {Kind::Tabs, 4}},
        {"nothing indented", "a\nb\n\nc", {Kind::Tabs, 4}},
        {"10 tab lines of 14", lines(10, "\tx") + lines(4, "    x"), {Kind::Tabs, 4}},
        {"5 and 5", lines(5, "\tx") + lines(5, "    x"), {Kind::Spaces, 4}},
        {"indents 4, 8, 2", "    a\n        b\n  c\n", {Kind::Spaces, 2}},
        {"indents 4, 8", "    a\n        b\n", {Kind::Spaces, 4}},
        {"indent 3", "   a\n", {Kind::Spaces, 4}},
        {"indent 1", " a\n", {Kind::Spaces, 2}},
        {"spaces then a TAB counts for nothing", lines(3, "  \tx") + "\ty\n", {Kind::Tabs, 4}},
        {"spaces only count for nothing", lines(5, "    ") + "\ty", {Kind::Tabs, 4}},
        {"no final newline", "x\n  y", {Kind::Spaces, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(IndentStyle::detect(c.text, 100), c.expected) << c.what;
    EXPECT_EQ(IndentStyle::detect("  a\n", 0), (IndentStyle{Kind::Tabs, 4}));
}

TEST(IndentStyle, OnlyTheStartOfTheDocumentIsSampled) {
    editor::Document doc;
    EXPECT_EQ(IndentStyle::detect_in(doc), (IndentStyle{Kind::Tabs, 4}));

    // Space lines after line 100 do not count.
    doc.table = editor::PieceTable(lines(100, "x") + lines(50, "  x"));
    EXPECT_EQ(IndentStyle::detect_in(doc), (IndentStyle{Kind::Tabs, 4}));
    // Nor after 8192 bytes, when those come first.
    doc.table = editor::PieceTable(lines(90, std::string(100, 'x')) + lines(5, "  x"));
    EXPECT_EQ(IndentStyle::detect_in(doc), (IndentStyle{Kind::Tabs, 4}));
    doc.table = editor::PieceTable(lines(60, "x") + lines(5, "  x"));
    EXPECT_EQ(IndentStyle::detect_in(doc), (IndentStyle{Kind::Spaces, 2}));
}

TEST(IndentStyle, ConfiguredWidthStaysSane) {
    EXPECT_EQ(IndentStyle::configured(Kind::Spaces, 0), (IndentStyle{Kind::Spaces, 4}));
    EXPECT_EQ(IndentStyle::configured(Kind::Spaces, -7), (IndentStyle{Kind::Spaces, 4}));
    EXPECT_EQ(IndentStyle::configured(Kind::Tabs, 2), (IndentStyle{Kind::Tabs, 2}));
    EXPECT_EQ(IndentStyle::configured(Kind::Spaces, 32), (IndentStyle{Kind::Spaces, 32}));
    EXPECT_EQ(IndentStyle::configured(Kind::Spaces, 2147483647), (IndentStyle{Kind::Spaces, 32}));
    EXPECT_EQ(IndentStyle::behavior_from_setting("tabs"), Kind::Tabs);
    EXPECT_EQ(IndentStyle::behavior_from_setting("spaces"), Kind::Spaces);
    EXPECT_EQ(IndentStyle::behavior_from_setting("Tabs"), Kind::Spaces);
}

}  // namespace
}  // namespace zun_app
