// The help window in the interface language: with Russian or Spanish
// installed, the window made by the first help request shows that
// language's articles, its contents and the header texts of its catalog, and
// the big-file banner's Learn more opens the translated article at the table
// of features turned off. A language whose help tree is still a placeholder
// is skipped.
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/help/articles/article.h"
#include "app/help/contents/toc.h"
#include "app/help/help_links.h"
#include "app/help/help_test_printers.h"
#include "app/help/window/chip_object.h"
#include "app/help/window/help_window.h"
#include "app/help/window/help_window_probe.h"
#include "app/settings_themes/settings/ui_language.h"
#include "app/settings_themes/widgets/big_file_banner.h"

namespace {

namespace help = zun_app::help;
using zun_app::settings::UiLanguage;

constexpr int kWaitMs = 10000;

struct LanguageRow {
    const char* code;
    UiLanguage language;
    // The catalog's texts of the page header and the window.
    const char* help;
    const char* concept_chip;
    const char* applies_to;
    const char* modes;
    const char* window_title;
    const char* first_section;   // as the contents tree shows it
    const char* disabled_heading;  // the heading "disabled-features" names; null: not pinned here
};

const LanguageRow kLanguages[] = {
    {"ru", UiLanguage::Russian, "Справка", "Понятие", "Применимо к", "Режимы", "Справка — Zun", "Начало работы",
     "Что выключено"},
    {"es", UiLanguage::Spanish, "Ayuda", "Concepto", "Se aplica a", "Modos", "Ayuda — Zun", nullptr, nullptr},
};

void PrintTo(const LanguageRow& row, std::ostream* out) { *out << row.code; }

// The heading texts of `markdown` by the line rule the anchors are counted by.
QStringList headings(const QString& markdown) {
    static const QRegularExpression heading(QStringLiteral("^#{1,6} (.*)$"));
    QStringList texts;
    bool fenced = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) fenced = !fenced;
        const QRegularExpressionMatch match = heading.match(line);
        if (!fenced && match.hasMatch()) texts.append(match.captured(1).trimmed());
    }
    return texts;
}

// (label, value) of each chip in the page header, in order.
QList<std::pair<QString, QString>> chips(const QTextDocument* document) {
    QList<std::pair<QString, QString>> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() == help::kChipObjectType)
                found.append({format.stringProperty(help::kChipLabelProperty), format.stringProperty(help::kChipValueProperty)});
        }
    return found;
}

class HelpWindowLanguage : public ::testing::TestWithParam<LanguageRow> {
protected:
    void TearDown() override {
        QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);  // drops the help window
        zun_app::install_ui_language(UiLanguage::English);
    }
};

TEST_P(HelpWindowLanguage, LearnMoreOnTheBigFileBannerOpensTheTranslatedArticle) {
    const LanguageRow& row = GetParam();
    const QString code = QString::fromLatin1(row.code);
    if (help::load_toc(code).isEmpty() || help::load_toc(code).front().items.isEmpty())
        GTEST_SKIP() << "the " << row.code << " help tree holds no articles yet";
    ASSERT_TRUE(zun_app::install_ui_language(row.language));
    ASSERT_EQ(help::HelpWindow::instance(), nullptr);

    // The banner as a text tab wires it: its link asks for the big-file target.
    QWidget host;
    auto* banner = new zun_app::BigFileBanner(&host);
    QObject::connect(banner, &zun_app::BigFileBanner::learnMoreRequested, [] { help::open_help(help::kBigFileLink); });
    banner->setInfo(QStringLiteral("журнал-日志.log"), QStringLiteral("2.35 GB"), QStringLiteral("HugeSlice"),
                    {QStringLiteral("crash recovery")});
    host.resize(900, banner->sizeHint().height());
    banner->setGeometry(host.rect());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, kWaitMs));
    ASSERT_FALSE(banner->link_rect().isEmpty());
    QTest::mouseClick(banner, Qt::LeftButton, Qt::NoModifier, banner->link_rect().center());

    QPointer<help::HelpWindow> window = help::HelpWindow::instance();
    ASSERT_NE(window, nullptr) << "Learn more made no help window";
    EXPECT_EQ(window->language(), code);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(row.window_title));
    help::HelpWindowProbe probe{window};
    EXPECT_EQ(probe.current(), help::kBigFileLink);
    ASSERT_EQ(probe.page(), help::HelpWindow::ArticlePage);

    // The page is the translated article, its header in the catalog's words.
    const std::optional<help::Article> article = help::load_article(code, help::kBigFileLink.slug);
    const std::optional<help::Article> english = help::load_article(QStringLiteral("en"), help::kBigFileLink.slug);
    ASSERT_TRUE(article && english);
    const QTextDocument* document = probe.browser()->document();
    const QTextBlock crumb = document->firstBlock();
    EXPECT_EQ(crumb.text(), QString::fromUtf8(row.help) + QStringLiteral(" / ") + probe.section_of().value(help::kBigFileLink.slug));
    EXPECT_EQ(crumb.next().text(), article->meta.title);
    const QList<std::pair<QString, QString>> expected_chips = {
        {QString(), QString::fromUtf8(row.concept_chip)},
        {QString::fromUtf8(row.applies_to), QStringLiteral("text · csv")},
        {QString::fromUtf8(row.modes), QStringLiteral("Normal · LargeText · HugeSlice")},
    };
    EXPECT_EQ(chips(document), expected_chips);

    // Scrolled to the heading of the anchor, which is the translated one.
    const QString heading = headings(article->markdown).value(article->anchors.value(help::kBigFileLink.anchor, -1));
    ASSERT_FALSE(heading.isEmpty());
    EXPECT_NE(heading, headings(english->markdown).value(english->anchors.value(help::kBigFileLink.anchor)));
    if (row.disabled_heading != nullptr) EXPECT_EQ(heading, QString::fromUtf8(row.disabled_heading));
    ASSERT_EQ(probe.browser()->extraSelections().size(), 1);
    const QTextBlock marked = probe.browser()->extraSelections().front().cursor.block();
    EXPECT_GT(marked.blockFormat().headingLevel(), 0);
    EXPECT_EQ(marked.text(), heading);

    // The contents are the translated ones, in the English order.
    const QList<help::TocSection> toc = help::load_toc(code);
    ASSERT_EQ(probe.tree()->topLevelItemCount(), toc.size());
    for (int i = 0; i < toc.size(); ++i)
        EXPECT_TRUE(probe.tree()->topLevelItem(i)->text(0).endsWith(toc[i].title)) << probe.tree()->topLevelItem(i)->text(0).toStdString();
    if (row.first_section != nullptr)
        EXPECT_TRUE(probe.tree()->topLevelItem(0)->text(0).endsWith(QString::fromUtf8(row.first_section)));
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpWindowLanguage, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageRow>& info) { return std::string(info.param.code); });

}  // namespace
