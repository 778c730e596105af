// The article loader over the tests' help tree (app/help/test_articles/),
// the header grammar and the anchor markers.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "app/help/articles/article.h"
#include "app/help/articles/front_matter.h"
#include "app/help/help_test_printers.h"
#include "qt_message_capture.h"

namespace {

using zun_app::help::ArticleMeta;
using zun_app::help::load_article;
using zun_app::help::parse_front_matter;

using Anchors = QHash<QString, int>;

// Every refused address names a resource that exists in the tree (a decoy
// article), except the last: only the language and the slug rule refuse them.
TEST(LoadArticle, RefusesLanguagesAndSlugsOutsideTheRules) {
    struct Row {
        const char* language;
        const char* slug;
        const char* why;
    };
    const Row rows[] = {
        {"EN", "20-search/find-replace", "language codes are lower case"},
        {"de", "20-search/find-replace", "not a help language"},
        {"", "20-search/find-replace", "no language (\":/help//…\" would reach a decoy)"},
        {"en", "20-searchfind-replace", "no slash"},
        {"en", "2-search/find-replace", "a one-digit section"},
        {"en", "20-Search/find-replace", "an upper-case letter"},
        {"en", "20-search/find_replace", "an underscore"},
        {"en", "20-search/../20-search/find-replace", "dots"},
        {"en", "20-search/empty", "an empty resource"},
        {"en", "20-search/no-such-article", "no resource"},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(load_article(QString::fromUtf8(row.language), QString::fromUtf8(row.slug))) << row.why;
}

TEST(LoadArticle, GivesTheHeaderTheBodyAndItsAnchors) {
    const auto article = load_article("en", "20-search/find-replace");
    ASSERT_TRUE(article);

    ArticleMeta meta;
    meta.slug = "20-search/find-replace";
    meta.title = "Find: and replace";
    meta.type = "task";
    meta.status = "shipped";
    meta.applies_to = QStringList{"text", "markdown"};
    meta.modes = QStringList{"Normal", "LargeText", "HugeSlice"};
    meta.related = QStringList{"20-search/find-in-files", "30-files/saving"};
    meta.updated = QDate(2026, 7, 31);
    EXPECT_EQ(article->meta, meta);

    // The two blank lines after the header go; the marker on a paragraph and
    // the one inside the fence stay; headings are counted without the fenced
    // line.
    EXPECT_EQ(article->markdown,
              "# Find and replace\n\n"
              "Type in the find bar {#not-a-heading} and press Enter.\n\n"
              "## Options\n\n"
              "```text\n# not a heading {#fenced}\n```\n\n"
              "### Whole word\n");
    EXPECT_EQ(article->anchors, (Anchors{{"options", 1}, {"whole-word", 2}}));

    // Only line feeds go from the start of the body: the indent of a code
    // block that opens it stays.
    const auto indented = load_article("en", "20-search/indented");
    ASSERT_TRUE(indented);
    EXPECT_EQ(indented->markdown, "    zun --line 10 notes.md\n\nA code block opens the body.\n");
    EXPECT_TRUE(indented->anchors.isEmpty());
}

TEST(LoadArticle, MalformedAndHugeResourcesLoadQuietly) {
    zun_test::QtMessageCapture log;

    const auto broken = load_article("en", "40-bad/broken-bytes");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->meta.title.left(7), "Broken ");
    EXPECT_TRUE(broken->meta.title.contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_TRUE(broken->markdown.startsWith("# Broken\n\nBefore \uFFFD( after "));
    EXPECT_TRUE(broken->markdown.endsWith(" end zebrafish\n"));

    const auto long_line = load_article("en", "40-bad/long-line");
    ASSERT_TRUE(long_line);
    EXPECT_EQ(long_line->meta.title, "One long line");
    EXPECT_GE(long_line->markdown.size(), 1 << 20);
    EXPECT_EQ(long_line->markdown.count(u'\n'), 1);
    EXPECT_TRUE(long_line->markdown.endsWith("terminus\n"));

    EXPECT_TRUE(log.all().isEmpty()) << log.all().join('\n').toStdString();
}

// Each row: the text, the header it gives and where its body starts.
TEST(FrontMatter, Grammar) {
    struct Row {
        const char* text;
        ArticleMeta meta;
        const char* body;
        const char* why;
    };
    const auto title = [](const char* value) {
        ArticleMeta meta;
        meta.title = QString::fromUtf8(value);
        return meta;
    };
    const auto related = [](QStringList items) {
        ArticleMeta meta;
        meta.related = std::move(items);
        return meta;
    };
    const auto updated = [](QDate date) {
        ArticleMeta meta;
        meta.updated = date;
        return meta;
    };
    const Row rows[] = {
        {"---\r\ntitle: A\r\n---\r\nBody\r\n", {}, "---\r\ntitle: A\r\n---\r\nBody\r\n",
         "a first line ending in CR LF opens no header"},
        {"\n---\ntitle: A\n---\nB", {}, "\n---\ntitle: A\n---\nB", "a blank line before the opening line"},
        {"---\ntitle: A\n", {}, "---\ntitle: A\n", "no closing line"},
        {"---\ntitle: A\n---", {}, "---\ntitle: A\n---", "a closing line needs its line feed"},
        {"---\ntitle: A\n----\nB", {}, "---\ntitle: A\n----\nB", "four hyphens do not close"},
        {"---\ntitle: Find: and replace\n---\n\n  # Body", title("Find: and replace"), "\n  # Body",
         "colons after the first belong to the value"},
        {"---\ntitle:  Spaced  \r\n---\n", title("Spaced"), "", "value trimmed, CR included"},
        {"---\nTitle: A\n---\n", {}, "", "keys are case-sensitive"},
        {"---\ntitle: First\ntitle: Second\n---\n", title("Second"), "", "the later line wins"},
        {"---\ntitle: \"Quoted\" # kept\n---\n", title("\"Quoted\" # kept"), "", "nothing unquoted"},
        {"---\nno colon here\n\n  \ntitle: Ünïcödé ✓ 中文 مرحبا\n---\n", title("Ünïcödé ✓ 中文 مرحبا"), "",
         "lines without a colon are passed over"},
        {"---\nrelated: [a, b]\n---\n", related({"a", "b"}), "", "a bracketed list"},
        {"---\nrelated: [ a ,, b ]\n---\n", related({"a", "b"}), "", "items trimmed, empty ones dropped"},
        {"---\nrelated: a,b\n---\n", related({}), "", "without brackets the outer letters go"},
        {"---\nrelated: abc\n---\n", related({"b"}), "", "the middle letter stays"},
        {"---\nrelated: [ , ]\n---\n", related({}), "", "only a comma"},
        {"---\nrelated: []\n---\n", related({}), "", "empty brackets"},
        {"---\nrelated: x\n---\n", related({}), "", "one character"},
        {"---\nupdated: 2026-07-31\n---\n", updated(QDate(2026, 7, 31)), "", "an ISO date"},
        {"---\nupdated: 31 July 2026\n---\n", {}, "", "not a date"},
        {"---\nupdated: 2026-02-30\n---\n", {}, "", "no such day"},
        {"---\n---\ntitle: Body\nslug: x/y\n---\nrest", {}, "title: Body\nslug: x/y\n---\nrest",
         "the closing line follows the opening line"},
        {"", {}, "", "empty text"},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(parse_front_matter(text), row.meta) << row.why;
        EXPECT_EQ(text.sliced(zun_app::help::front_matter_end(text)), QString::fromUtf8(row.body)) << row.why;
    }
}

}  // namespace
