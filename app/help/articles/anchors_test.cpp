#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include "app/help/articles/anchors.h"
#include "qt_printers.h"

namespace {

using zun_app::help::strip_anchors;
using Anchors = QHash<QString, int>;

TEST(StripAnchors, MarkersOfHeadingsOnly) {
    struct Row {
        const char* markdown;
        const char* stripped;
        Anchors anchors;
        const char* why;
    };
    const Row rows[] = {
        {"## Title {#a}", "## Title", {{"a", 0}}, "a marker and the space before it go"},
        {"## Title \t{#a}  \t", "## Title", {{"a", 0}}, "and the whitespace after it"},
        {"## Title {#x} {#y}", "## Title {#x}", {{"y", 0}}, "only the last marker of a heading"},
        {"## Title {#}", "## Title {#}", {}, "an empty id is no marker"},
        {"## Title {#a} more", "## Title {#a} more", {}, "a marker must end the line"},
        {"Text {#a}", "Text {#a}", {}, "not a heading"},
        {"#Title {#a}", "#Title {#a}", {}, "no space after the hashes"},
        {"####### Seven {#a}", "####### Seven {#a}", {}, "seven hashes"},
        {"###### Six {#a}", "###### Six", {{"a", 0}}, "six hashes"},
        {"### {#a}", "###", {{"a", 0}}, "a heading of only a marker"},
        {"# Заголовок {#раздел-1}", "# Заголовок", {{"раздел-1", 0}}, "any id without a brace"},
        {"# 見出し ✓ {#cjk}", "# 見出し ✓", {{"cjk", 0}}, "CJK and symbols before it"},
        {"# عنوان {#rtl}", "# عنوان", {{"rtl", 0}}, "right-to-left text before it"},
        {"# A {#same}\n## B {#same}", "# A\n## B", {{"same", 1}}, "a later heading with the same id wins"},
        {"# A\n\n```\n# Fenced {#f}\n```\n## B {#b}\n```cpp\n## C {#c}",
         "# A\n\n```\n# Fenced {#f}\n```\n## B\n```cpp\n## C {#c}", {{"b", 1}},
         "fenced lines are no headings and are not counted; an open fence runs to the end"},
        {"# A {#a}\r\n# B", "# A\n# B", {{"a", 0}}, "a CR after the marker goes with the whitespace"},
    };
    for (const Row& row : rows) {
        Anchors anchors;
        EXPECT_EQ(strip_anchors(QString::fromUtf8(row.markdown), &anchors), QString::fromUtf8(row.stripped))
            << row.why;
        EXPECT_EQ(anchors, row.anchors) << row.why;
        EXPECT_EQ(strip_anchors(QString::fromUtf8(row.markdown), nullptr), QString::fromUtf8(row.stripped))
            << "without a map: " << row.why;
    }
}

}  // namespace
