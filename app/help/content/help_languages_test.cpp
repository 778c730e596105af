// The translated help trees against the English one: a translation keeps the
// slugs, the contents order, the anchor ids, the `related` lists, the values
// shown as written (type, status, applies_to, modes) and the sections of each
// article. A language whose tree is still a placeholder (no articles yet) is
// left out.
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#include "app/help/articles/article.h"
#include "app/help/contents/toc.h"
#include "app/help/help_test_printers.h"
#include "app/help/content/listed_slugs.h"

namespace {

namespace help = zun_app::help;

using help::listed_slugs;

// Lines of exactly two "#" and a space, outside fences of three backticks.
int level_two_headings(const QString& markdown) {
    int count = 0;
    bool fenced = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (!fenced && line.startsWith(QLatin1String("## "))) ++count;
    }
    return count;
}

QStringList sorted_keys(const QHash<QString, int>& anchors) {
    QStringList keys = anchors.keys();
    keys.sort();
    return keys;
}

std::vector<QString> translations_present() {
    std::vector<QString> present;
    for (const char* language : {"ru", "es"}) {
        const QString name = QString::fromLatin1(language);
        if (!listed_slugs(name).isEmpty()) present.push_back(name);
    }
    return present;
}

class HelpTranslation : public ::testing::TestWithParam<QString> {
protected:
    QString language() const { return GetParam(); }
};

TEST_P(HelpTranslation, ListsTheEnglishArticlesInTheEnglishOrder) {
    const QList<help::TocSection> english = help::load_toc(QStringLiteral("en"));
    const QList<help::TocSection> translated = help::load_toc(language());
    ASSERT_EQ(translated.size(), english.size());
    for (int i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(english[i].title.toStdString());
        ASSERT_EQ(translated[i].items.size(), english[i].items.size());
        for (int j = 0; j < english[i].items.size(); ++j)
            EXPECT_EQ(translated[i].items[j].slug, english[i].items[j].slug);
    }
}

// Everything a reader or a link relies on stays as in English; the title is
// the one thing of the header that is translated.
TEST_P(HelpTranslation, EachArticleKeepsTheEnglishStructure) {
    for (const QString& slug : listed_slugs(QStringLiteral("en"))) {
        SCOPED_TRACE(slug.toStdString());
        const std::optional<help::Article> english = help::load_article(QStringLiteral("en"), slug);
        const std::optional<help::Article> translated = help::load_article(language(), slug);
        ASSERT_TRUE(english);
        ASSERT_TRUE(translated) << "missing in " << language().toStdString();
        const help::ArticleMeta& en = english->meta;
        const help::ArticleMeta& tr = translated->meta;
        EXPECT_EQ(tr.slug, en.slug);
        EXPECT_EQ(tr.type, en.type);
        EXPECT_EQ(tr.status, en.status);
        EXPECT_EQ(tr.applies_to, en.applies_to);
        EXPECT_EQ(tr.modes, en.modes);
        EXPECT_EQ(tr.related, en.related) << "the same related articles, in the same order";
        EXPECT_EQ(sorted_keys(translated->anchors), sorted_keys(english->anchors));
        for (auto it = english->anchors.cbegin(); it != english->anchors.cend(); ++it)
            EXPECT_EQ(translated->anchors.value(it.key(), -1), it.value()) << "anchor on the same heading: " << it.key().toStdString();
        EXPECT_EQ(level_two_headings(translated->markdown), level_two_headings(english->markdown))
            << "a section was dropped or split";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpTranslation, ::testing::ValuesIn(translations_present()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HelpTranslation);

}  // namespace
