// Every shipped article as the help window shows it: the header with its
// breadcrumb, three chips and date above the title, and each anchored
// heading reachable, in every help language that holds articles.
#include <QDirIterator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/help/articles/article.h"
#include "app/help/contents/toc.h"
#include "app/help/window/chip_object.h"
#include "app/help/window/help_window.h"
#include "app/help/window/help_window_probe.h"
#include "app/help/content/listed_slugs.h"

namespace {

namespace help = zun_app::help;

using help::listed_slugs;

int chip_count(const QTextDocument* document) {
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() == help::kChipObjectType) count += it.fragment().length();
    return count;
}

class HelpWindowPages : public ::testing::TestWithParam<QString> {};

TEST_P(HelpWindowPages, EveryListedArticleShowsItsHeaderAndAnchors) {
    const QString language = GetParam();
    help::HelpWindow window(language);
    window.resize(1000, 700);
    window.show();
    help::HelpWindowProbe probe{&window};
    const QStringList slugs = listed_slugs(language);
    ASSERT_FALSE(slugs.isEmpty());
    for (const QString& slug : slugs) {
        SCOPED_TRACE(slug.toStdString());
        window.show_target({slug, QString()});
        ASSERT_EQ(probe.page(), help::HelpWindow::ArticlePage);
        const QTextDocument* document = probe.browser()->document();
        const QTextBlock crumb = document->firstBlock();
        EXPECT_EQ(crumb.text(), window.tr("Help") + QStringLiteral(" / ") + probe.section_of().value(slug));
        EXPECT_EQ(crumb.next().blockFormat().headingLevel(), 1);
        EXPECT_EQ(chip_count(document), 3);
        EXPECT_NE(probe.tree()->currentItem(), nullptr);

        const std::optional<help::Article> article = help::load_article(language, slug);
        ASSERT_TRUE(article);
        for (auto it = article->anchors.cbegin(); it != article->anchors.cend(); ++it) {
            window.show_target({slug, it.key()});
            ASSERT_EQ(probe.browser()->extraSelections().size(), 1) << it.key().toStdString();
            EXPECT_GT(probe.browser()->extraSelections().front().cursor.block().blockFormat().headingLevel(), 0);
        }
    }
}

std::vector<QString> languages_with_contents() {
    std::vector<QString> present;
    for (const char* language : {"en", "ru", "es"})
        if (!listed_slugs(QString::fromLatin1(language)).isEmpty()) present.emplace_back(QString::fromLatin1(language));
    return present;
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpWindowPages, ::testing::ValuesIn(languages_with_contents()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

}  // namespace
