// Numbering the contents file and reading it from the tests' help tree.
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "app/help/contents/toc.h"
#include "app/help/help_test_printers.h"
#include "qt_message_capture.h"

namespace {

using zun_app::help::load_home;
using zun_app::help::load_toc;
using zun_app::help::number_map;
using zun_app::help::outline_number;
using zun_app::help::TocItem;
using zun_app::help::TocSection;

TEST(Contents, OutlineNumbers) {
    EXPECT_EQ(outline_number("", 3), "3");
    EXPECT_EQ(outline_number("3", 2), "3.2");
    EXPECT_EQ(outline_number("11", 12), "11.12");
}

// The eleven sections of the help, headed 00 to 99, with two articles each.
TEST(Contents, SectionsAreNumberedInOrderWhateverTheirDigits) {
    const QStringList codes = {"00", "10", "20", "30", "40", "50", "60", "70", "80", "90", "99"};
    QStringList readme{"# Help", "", "Pick a topic."};
    for (const QString& code : codes) {
        readme << QString("### %1. Section %1").arg(code)
               << QString("- [First of %1](%1-s/first.md) · task").arg(code)
               << QString("- [Second of %1](%1-s/second.md) · concept").arg(code) << "";
    }
    QList<TocSection> sections;
    const QStringList page = number_map(readme.join('\n'), &sections).split('\n');

    ASSERT_EQ(sections.size(), 11);
    for (int i = 0; i < 11; ++i) {
        const QString number = QString::number(i + 1);
        const TocSection expected{
            number, "Section " + codes[i],
            {TocItem{codes[i] + "-s/first", "First of " + codes[i], number + ".1"},
             TocItem{codes[i] + "-s/second", "Second of " + codes[i], number + ".2"}}};
        EXPECT_EQ(sections[i], expected);
        EXPECT_EQ(page[3 + 4 * i], QString("### %1. Section %2").arg(number, codes[i]));
        EXPECT_EQ(page[4 + 4 * i], QString("- %1.1 [First of %2](%2-s/first.md) · task").arg(number, codes[i]));
    }
    EXPECT_EQ(page[3 + 4 * 10 + 2], "- 11.2 [Second of 99](99-s/second.md) · concept");
    EXPECT_EQ(page.mid(0, 3), (QStringList{"# Help", "", "Pick a topic."}));
    EXPECT_EQ(number_map(readme.join('\n'), nullptr), page.join('\n')) << "the page does not depend on the list";
}

TEST(Contents, LinesThatAreNotSectionsOrItems) {
    const QString readme =
        "- [Early](00-a/early.md) · task\n"
        "### 00. Basics   \n"
        "- [One](00-a/one.md)\n"
        "### 5. Not a section\n"
        "- [Two](00-a/two.md) · concept\n"
        "-  [Spaced](00-a/spaced.md)\n"
        "- [Web](https://example.com/page)\n"
        "- [Anchored](00-a/three.md#part)\n"
        "- [Shouting](00-a/three.MD)\n"
        "* [Star](00-a/star.md)\n"
        "  - [Indented](00-a/indented.md)\n"
        "### 10. Use %1 and %2 — Ёлки, 検索\r\n"
        "- [Ünïcode «title» ](10-b/uni.md) · reference";
    QList<TocSection> sections;
    const QString page = number_map(readme, &sections);

    EXPECT_EQ(page,
              "- [Early](00-a/early.md) · task\n"
              "### 1. Basics   \n"
              "- 1.1 [One](00-a/one.md)\n"
              "### 5. Not a section\n"
              "- 1.2 [Two](00-a/two.md) · concept\n"
              "-  [Spaced](00-a/spaced.md)\n"
              "- [Web](https://example.com/page)\n"
              "- [Anchored](00-a/three.md#part)\n"
              "- [Shouting](00-a/three.MD)\n"
              "* [Star](00-a/star.md)\n"
              "  - [Indented](00-a/indented.md)\n"
              "### 2. Use %1 and %2 — Ёлки, 検索\r\n"
              "- 2.1 [Ünïcode «title» ](10-b/uni.md) · reference");
    const QList<TocSection> expected{
        {"1", "Basics", {{"00-a/one", "One", "1.1"}, {"00-a/two", "Two", "1.2"}}},
        {"2", "Use %1 and %2 — Ёлки, 検索", {{"10-b/uni", "Ünïcode «title» ", "2.1"}}},
    };
    EXPECT_EQ(sections, expected);
}

TEST(Contents, AppendsToTheGivenList) {
    QList<TocSection> sections{{"9", "Kept", {}}};
    number_map("### 00. New\n- [A](00-a/a.md)", &sections);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0], (TocSection{"9", "Kept", {}}));
    EXPECT_EQ(sections[1], (TocSection{"1", "New", {{"00-a/a", "A", "1.1"}}}));
}

TEST(Contents, ReadsTheContentsFileOfEachLanguage) {
    zun_test::QtMessageCapture log;
    const QList<TocSection> sections = load_toc("en");
    ASSERT_EQ(sections.size(), 5);
    EXPECT_EQ(sections[0], (TocSection{"1", "Articles", {{"20-search/find-replace", "Find and replace", "1.1"}}}));
    EXPECT_EQ(sections[4].title, "Bad input");
    ASSERT_EQ(sections[4].items.size(), 3);
    EXPECT_EQ(sections[4].items[2], (TocItem{"40-bad/ghost", "Ghost", "5.3"})) << "listed, though it has no file";

    const QString home = load_home("en");
    EXPECT_TRUE(home.startsWith("# Fixture help\n\nThe contents of the tests' help tree.\n\n"
                                "- [Before any section](20-search/find-replace.md) · task\n\n"
                                "### 1. Articles\n- 1.1 [Find and replace](20-search/find-replace.md) · task\n"));
    EXPECT_TRUE(home.contains("\n- 5.2 [One long line](40-bad/long-line.md)\n"));

    const QList<TocSection> russian = load_toc("ru");
    ASSERT_EQ(russian.size(), 1);
    EXPECT_EQ(russian[0].title, "Слова");
    ASSERT_EQ(russian[0].items.size(), 3);
    EXPECT_EQ(russian[0].items[0], (TocItem{"00-words/hedgehog-yo", "Ёжик", "1.1"}));
    EXPECT_TRUE(load_home("es").contains("\n### 1. Música\n- 1.1 [Canción](00-music/song.md) · concept\n"));

    // "EN" and "de" have a contents file in the tree; the language refuses them.
    for (const char* language : {"EN", "de", "", "fr"}) {
        EXPECT_TRUE(load_toc(language).isEmpty()) << language;
        EXPECT_TRUE(load_home(language).isEmpty()) << language;
    }
    EXPECT_TRUE(log.all().isEmpty()) << log.all().join('\n').toStdString();
}

}  // namespace
