// The help search over the tests' help tree (app/help/test_articles/): each
// English query word below occurs only in the articles named with it.
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "app/help/search/help_search.h"
#include "app/help/help_test_printers.h"
#include "qt_message_capture.h"

namespace {

using zun_app::help::HelpHit;
using zun_app::help::search;

QStringList slugs(const QList<HelpHit>& hits) {
    QStringList list;
    for (const HelpHit& hit : hits) list.append(hit.slug);
    return list;
}

const HelpHit* find_hit(const QList<HelpHit>& hits, const char* slug) {
    for (const HelpHit& hit : hits)
        if (hit.slug == QLatin1String(slug)) return &hit;
    return nullptr;
}

TEST(HelpSearch, QueriesTooShortOrInAnotherLanguage) {
    for (const char* query : {"", " ", "a", "  a  ", "\t\ta\n", "é"})
        EXPECT_TRUE(search("en", query).isEmpty()) << query;
    // Two units are enough, around spaces too; "aa" in "aaaa" counts twice.
    for (const char* query : {"aa", "  aa ", "AA"}) {
        const QList<HelpHit> hits = search("en", query);
        const HelpHit* hit = find_hit(hits, "20-snippets/overlap");
        ASSERT_NE(hit, nullptr) << query;
        EXPECT_EQ(hit->count, 2) << query;
    }
    // "EN" and "de" have contents and a "Decoy" article in the tree.
    for (const char* language : {"EN", "de", "", "fr"}) EXPECT_TRUE(search(language, "decoy").isEmpty()) << language;
    EXPECT_TRUE(search("en", "ежик").isEmpty()) << "each language has its own articles";
}

TEST(HelpSearch, RanksTitleMatchesThenCountsThenContentsOrder) {
    const QList<HelpHit> hits = search("en", "Bookmark");
    ASSERT_EQ(slugs(hits), (QStringList{"10-ranking/title-only", "10-ranking/five-a", "10-ranking/five-b",
                                        "10-ranking/two"}));
    EXPECT_EQ(hits[0], (HelpHit{"10-ranking/title-only", "Bookmarks", "2. Ranking", 0, "", 0}));
    EXPECT_EQ(hits[1].count, 5);
    EXPECT_EQ(hits[1].title, "Marks five") << "the article's own title, not the contents title";
    EXPECT_EQ(hits[2].count, 5);
    EXPECT_EQ(hits[3].count, 2);
    EXPECT_EQ(hits[3].snippet, "Two A bookmark here and a bookmark there.");
    EXPECT_EQ(hits[3].position, 7);
    for (const HelpHit& hit : hits) EXPECT_EQ(hit.section, "2. Ranking");
}

TEST(HelpSearch, SnippetsAroundTheFirstMatch) {
    struct Row {
        const char* query;
        const char* slug;
        int count;
        int position;
        const char* snippet;
    };
    const Row rows[] = {
        {"quokka", "20-snippets/at-10", 1, 10,
         "Look here quokka, the line goes on and on with more words so that it is longer than one hundred and "
         "twenty characters in…"},
        {"narwhal", "20-snippets/at-40", 1, 40,
         "This sentence has exactly forty letters narwhal and then it keeps going for quite a while longer, past "
         "the snippet lengt…"},
        {"axolotl", "20-snippets/at-41", 1, 41,
         "…his sentence has exactly forty-one char axolotl and it keeps going with doubled spaces for a while, well "
         "past the snip…"},
        {"wombat", "20-snippets/short", 1, 23, "A short note about the wombat."},
        // "İ" folded by Qt's full lower-casing would take two units and move
        // the position, and with it the snippet, by one.
        {"TULIP", "20-snippets/dotted-i", 2, 65,
         "…ng the water bloom each spring, and the tulip is their flower; ask for the tulip map at the gate."},
        {"istanbul", "20-snippets/dotted-i", 1, 0,
         "İstanbul: the gardens along the water bloom each spring, and the tulip is their flower; ask for the tulip "
         "map at the gat…"},
        {"zebrafish", "40-bad/broken-bytes", 1, 30, "Broken Before \uFFFD( after \uFFFD end zebrafish"},
    };
    for (const Row& row : rows) {
        const QList<HelpHit> hits = search("en", row.query);
        ASSERT_EQ(slugs(hits), QStringList{row.slug}) << row.query;
        EXPECT_EQ(hits[0].count, row.count) << row.query;
        EXPECT_EQ(hits[0].position, row.position) << row.query;
        EXPECT_EQ(hits[0].snippet, QString::fromUtf8(row.snippet)) << row.query;
    }
}

TEST(HelpSearch, SearchesTheWordsNotTheMarks) {
    const struct {
        const char* query;
        bool found;
    } rows[] = {
        {"the visible label", true},  {"hidden-target", false}, {"strongword and softword", true},
        {"**strongword", false},      {"*softword", false},     {"_underword", false},
        {"underword", true},          {"codeword", true},       {"`codeword", false},
        {"fencedword inside", true},  {"cpp", false},           {"cell-left   cell-right", true},
        {"cell-left | cell", false},  {"|---|", false},         {"quick brown", true},
        {"quick\nbrown", false},
    };
    for (const auto& row : rows) {
        const bool found = find_hit(search("en", row.query), "30-markup/marks") != nullptr;
        EXPECT_EQ(found, row.found) << row.query;
    }
}

TEST(HelpSearch, FoldsRussianYoAndSpanishAccents) {
    const QStringList hedgehogs{"00-words/hedgehog-yo", "00-words/hedgehog-ye", "00-words/capitals"};
    for (const char* query : {"ёжик", "ЁЖИК", "ежик", "ЕЖИК", "Ёжик"}) {
        const QList<HelpHit> hits = search("ru", query);
        EXPECT_EQ(slugs(hits), hedgehogs) << query;
        for (const HelpHit& hit : hits) EXPECT_EQ(hit.count, 1) << query;
    }
    const QList<HelpHit> russian = search("ru", "ЁЖИК");
    ASSERT_EQ(russian.size(), 3);
    EXPECT_EQ(russian[0].snippet, "Лес Маленький ёжик живёт в лесу.");
    EXPECT_EQ(russian[0].section, "1. Слова");

    for (const char* query : {"cancion", "canción", "CANCIÓN", "Cancíon"}) {
        const QList<HelpHit> hits = search("es", query);
        EXPECT_EQ(slugs(hits), (QStringList{"00-music/song", "00-music/loud"})) << query;
    }
    const QList<HelpHit> spanish = search("es", "cancion");
    ASSERT_EQ(spanish.size(), 2);
    EXPECT_EQ(spanish[1].snippet, "Verano LA CANCIÓN DEL VERANO.");
    EXPECT_EQ(spanish[1].position, 11);
    EXPECT_EQ(slugs(search("es", "nino")), QStringList{"00-music/song"});
}

TEST(HelpSearch, LongQueriesAreCutTo200Units) {
    // Only the first 200 units of the query occur in the text (of the
    // article of one long line, whose sentence repeats).
    const QString sentence = "Lorem ipsum dolor sit amet, a link with soft words. ";
    const QString head = sentence.repeated(4).left(200);
    ASSERT_EQ(head.size(), 200);
    const QString query = "   " + head + QString(50, u'q');
    EXPECT_EQ(slugs(search("en", query)), QStringList{"40-bad/long-line"});
    EXPECT_TRUE(search("en", head.left(199) + "q").isEmpty()) << "the 200th unit still counts";
}

TEST(HelpSearch, AMegabyteLineIsSearchedQuietly) {
    zun_test::QtMessageCapture log;
    const QList<HelpHit> end = search("en", "terminus");
    ASSERT_EQ(slugs(end), QStringList{"40-bad/long-line"});
    EXPECT_GT(end[0].position, 700000);
    EXPECT_EQ(end[0].count, 1);
    EXPECT_TRUE(end[0].snippet.startsWith(u'…'));
    EXPECT_TRUE(end[0].snippet.endsWith("soft words. terminus"));

    // The sentence repeats 15000 times (app/help/CMakeLists.txt), emphasis
    // and link removed in every one.
    const QList<HelpHit> soft = search("en", "a link with soft words");
    ASSERT_EQ(slugs(soft), QStringList{"40-bad/long-line"});
    EXPECT_EQ(soft[0].count, 15000);
    EXPECT_EQ(soft[0].position, 28);
    EXPECT_TRUE(search("en", "elsewhere.md").isEmpty());
    EXPECT_TRUE(log.all().isEmpty()) << log.all().join('\n').toStdString();
}

}  // namespace
