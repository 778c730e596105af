// Search over the Russian articles: which article a reader gets first for a
// query typed in capitals, with ё or with е, or as the stem of a longer word.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/help/help_test_printers.h"
#include "app/help/search/help_search.h"

namespace {

namespace help = zun_app::help;

QList<help::HelpHit> search_ru(const char* query) {
    return help::search(QStringLiteral("ru"), QString::fromUtf8(query));
}

TEST(HelpSearchRussian, FirstHitsOfTypicalQueries) {
    struct Row {
        const char* query;
        const char* first;  // empty: no hit at all
    };
    const Row rows[] = {
        {"ФАЙЛ", "00-getting-started/opening-files"},      // capitals; the title says "файлов"
        {"недавние файл", "30-files/recent-files"},        // a stem inside "Недавние файлы"
        {"КОДИРОВКИ", "30-files/encoding-eol"},
        {"кодировк", "30-files/encoding-eol"},
        {"тёмная", "80-personalize/themes"},
        {"темная", "80-personalize/themes"},               // е typed for ё
        {"ТЁМНАЯ", "80-personalize/themes"},
        {"СЛОВАРЬ", "99-reference/glossary"},
        {"масштаб", "80-personalize/zoom"},
        {"Открыть рядом", "30-files/unsaved-changes-external-changes"},
        {"ПЕРЕНОС СТРОК", "10-editing/word-wrap"},
        {"сочетания клавиш", "99-reference/shortcuts"},
        {"закладк", "10-editing/caret-and-selection"},
        {"сохранение", "30-files/saving"},                 // the title wins over busier articles
        {"clangd", "50-language/lsp"},                     // Latin words in Russian text
        {"mmap", "40-large-files/large-files"},
        {"xyzzy-нет-в-справке", ""},
        {"ж", ""},
    };
    for (const Row& row : rows) {
        const QList<help::HelpHit> hits = search_ru(row.query);
        if (*row.first == '\0') {
            EXPECT_TRUE(hits.isEmpty()) << row.query;
            continue;
        }
        ASSERT_FALSE(hits.isEmpty()) << row.query;
        EXPECT_EQ(hits.front().slug, QString::fromUtf8(row.first)) << row.query;
    }
}

// ё and е, capitals and small letters find the same places: the whole list,
// counts, snippets and positions included.
TEST(HelpSearchRussian, YoAndCaseDoNotChangeTheHits) {
    const std::pair<const char*, const char*> pairs[] = {
        {"ещё", "еще"},
        {"всё равно восстановить", "ВСЕ РАВНО ВОССТАНОВИТЬ"},
        {"тёмная", "Темная"},
        {"Файлы", "файлы"},
    };
    for (const auto& [one, other] : pairs) {
        const QList<help::HelpHit> hits = search_ru(one);
        EXPECT_FALSE(hits.isEmpty()) << one;
        EXPECT_EQ(hits, search_ru(other)) << one << " / " << other;
    }
}

// A stem finds its inflected forms: the title of the article on recent files
// says "файлы", and "файл" finds the article with its snippet.
TEST(HelpSearchRussian, AStemFindsItsInflectedForms) {
    const QList<help::HelpHit> hits = search_ru("файл");
    const auto recent = std::find_if(hits.cbegin(), hits.cend(),
                                     [](const help::HelpHit& hit) { return hit.slug == QLatin1String("30-files/recent-files"); });
    ASSERT_NE(recent, hits.cend());
    EXPECT_EQ(recent->title, QStringLiteral("Недавние файлы"));
    EXPECT_GT(recent->count, 0);
    EXPECT_TRUE(recent->snippet.contains(QStringLiteral("файл"), Qt::CaseInsensitive)) << recent->snippet.toStdString();
}

}  // namespace
