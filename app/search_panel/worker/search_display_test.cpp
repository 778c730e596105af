// The folder shown beside a matched file and the trimmed result line.
#include "app/search_panel/worker/search_display.h"

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace {

using zun_app::search_display_dir;
using zun_app::trim_search_preview;

TEST(SearchDisplayDir, FolderUnderTheLongestRootThatHoldsThePath) {
    struct Case {
        QString path;
        QList<QString> roots;
        QString shown;
    };
    const Case cases[] = {
        {"/a/b/c/d.txt", {"/a/b"}, "c"},
        {"/a/b/d.txt", {"/a/b"}, ""},
        {"/a/b/c/d.txt", {"/a/b", "/x"}, "b/c"},
        {"/a/b/d.txt", {"/a/b", "/x"}, "b"},
        {"/c/d.txt", {"/", "/x"}, "/c"},
        {"/d.txt", {"/", "/x"}, "/"},
        {"/c/d.txt", {"/"}, "c"},
        {"/a/bc/d.txt", {"/a/b", "/x"}, "/a/bc"},  // not under /a/b
        {"/a/b/c.txt", {"/a", "/a/b"}, "b"},       // the longer root wins
        {"/a/b/c/e.txt", {"/a/b", "/a"}, "b/c"},
        {"/a/b/c/e.txt", {"/a/b/", "/x"}, "/c"},   // a root written with its slash has no name
        {"/A/b/c.txt", {"/a"}, "/A/b"},            // case-sensitive
        {"/a/b", {"/a/b"}, "/a"},                  // the root itself is under no root
        {"/q/r/s.txt", {"/a"}, "/q/r"},
        {"s.txt", {"/a"}, ""},
        {"/проекты/данные/файл.txt", {"/проекты", "/x"}, "проекты/данные"},
        {"/home/u/项目/源/文件.cpp", {"/home/u/项目"}, "源"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search_display_dir(c.path, c.roots), c.shown)
            << c.path.toStdString() << " " << c.roots.join(",").toStdString();
    }
}

TEST(TrimSearchPreview, DropsLeadingBlanksUpToTheFirstMatch) {
    struct Case {
        QString text;
        int column;
        QString trimmed;
        int moved;
    };
    const Case cases[] = {
        {"\t  foo bar", 5, "foo bar", 2},
        {"\t  foo bar", 3, "foo bar", 0},
        {"\t  foo bar", 1, "  foo bar", 0},
        {"\t  foo bar", 0, "\t  foo bar", 0},
        {"\t  foo bar", -4, "\t  foo bar", -4},
        {"   ", 10, "", 7},  // the column is clamped to the text for counting only
        {"x  y", 3, "x  y", 3},
        {" \u00a0שלום", 3, "\u00a0שלום", 2},  // a no-break space is not a blank
        {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        int column = c.column;
        trim_search_preview(text, column);
        EXPECT_EQ(text, c.trimmed) << c.text.toStdString() << " " << c.column;
        EXPECT_EQ(column, c.moved) << c.text.toStdString() << " " << c.column;
    }
}

}  // namespace
