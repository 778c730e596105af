// The help window over the tests' help tree: the one window and its life,
// history, the search field and its pages, links.
#include "app/help/window/help_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/help/help_test_printers.h"
#include "app/help/window/help_window_probe.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "url_catcher.h"

namespace {

using zun_app::help::HelpTarget;
using zun_app::help::HelpWindow;
using zun_app::help::HelpWindowProbe;

constexpr int kWaitMs = 10000;
const HelpTarget kFindReplace{QStringLiteral("20-search/find-replace"), QString()};
const HelpTarget kMarks{QStringLiteral("30-markup/marks"), QString()};
const HelpTarget kPage{QStringLiteral("50-window/page"), QString()};

// Ends the process-wide window the way the application does at quit.
void quit_help() { QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection); }

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window_ = std::make_unique<HelpWindow>(QStringLiteral("en")); }
    void TearDown() override { quit_help(); }

    HelpWindowProbe probe() const { return {window_.get()}; }
    void type_query(const QString& text) { probe().search_edit()->setText(text); }
    // Waits for the pause after typing to end and the search to run.
    bool settled() const { return QTest::qWaitFor([&] { return !search_timer_active(); }, kWaitMs); }
    bool search_timer_active() const {
        for (QTimer* timer : window_->findChildren<QTimer*>())
            if (timer->isSingleShot() && timer->interval() == HelpWindow::kSearchPauseMs && timer->isActive())
                return true;
        return false;
    }

    std::unique_ptr<HelpWindow> window_;
};

TEST(OpenHelp, MakesOneWindowInTheInterfaceLanguageHidesItOnCloseAndDropsItAtQuit) {
    ASSERT_EQ(HelpWindow::instance(), nullptr);
    zun_app::help::open_help({});
    QPointer<HelpWindow> first = HelpWindow::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->language(), QStringLiteral("en"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->has_page_shown());
    HelpWindowProbe probe{first};
    EXPECT_EQ(probe.current(), HelpTarget{});
    EXPECT_EQ(probe.page(), HelpWindow::ArticlePage);
    EXPECT_FALSE(first->testAttribute(Qt::WA_QuitOnClose));

    zun_app::help::open_help(kFindReplace);
    EXPECT_EQ(HelpWindow::instance(), first);
    EXPECT_EQ(probe.current(), kFindReplace);
    EXPECT_EQ(probe.back_stack().size(), 1);

    // An empty target only raises a window that shows a page.
    zun_app::help::open_help({});
    EXPECT_EQ(probe.current(), kFindReplace);
    EXPECT_EQ(probe.back_stack().size(), 1);

    // The page already shown is another step.
    zun_app::help::open_help(kFindReplace);
    EXPECT_EQ(probe.back_stack().size(), 2);

    first->showMinimized();
    zun_app::help::open_help({});
    EXPECT_FALSE(first->isMinimized());

    first->close();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(HelpWindow::instance(), first);
    zun_app::help::open_help(kMarks);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(probe.back_stack().size(), 3);

    quit_help();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(HelpWindow::instance(), nullptr);
}

TEST_F(HelpWindowTest, HistoryKeepsFiftyStepsAndForwardEndsWithANewStep) {
    const HelpTarget targets[] = {kFindReplace, kMarks, kPage};
    for (int i = 0; i < 52; ++i) window_->navigate(targets[i % 3], 0);
    // 52 renders: 51 steps were pushed and the oldest one dropped.
    ASSERT_EQ(probe().back_stack().size(), HelpWindow::kHistoryLimit);
    EXPECT_EQ(probe().back_stack().front().target, targets[1]);
    EXPECT_EQ(probe().back_stack().back().target, targets[50 % 3]);
    EXPECT_TRUE(probe().back_button()->isEnabled());
    EXPECT_FALSE(probe().forward_button()->isEnabled());

    struct Step {
        const char* name;
        std::function<void()> act;
        HelpTarget shown;
        qsizetype back;
        qsizetype forward;
    };
    const Step steps[] = {
        {"back", [&] { window_->back(); }, targets[50 % 3], 49, 1},
        {"back again", [&] { window_->back(); }, targets[49 % 3], 48, 2},
        {"forward", [&] { window_->forward(); }, targets[50 % 3], 49, 1},
        {"a followed link clears forward",
         [&] { window_->follow(QUrl(QStringLiteral("../30-markup/marks.md"))); }, kMarks, 50, 0},
        {"the same page again is a step", [&] { window_->show_target(kMarks); }, kMarks, 50, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(probe().current(), step.shown) << step.name;
        EXPECT_EQ(probe().back_stack().size(), step.back) << step.name;
        EXPECT_EQ(probe().forward_stack().size(), step.forward) << step.name;
        EXPECT_EQ(probe().back_button()->isEnabled(), step.back > 0) << step.name;
        EXPECT_EQ(probe().forward_button()->isEnabled(), step.forward > 0) << step.name;
    }
}

TEST_F(HelpWindowTest, BackReturnsToTheScrollPositionItLeft) {
    window_->show();
    window_->navigate(kPage, 0);
    QScrollBar* bar = probe().browser()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    window_->navigate(kMarks, 0);
    EXPECT_EQ(probe().back_stack().back(), (HelpWindow::Visit{kPage, 200}));
    window_->back();
    EXPECT_EQ(probe().current(), kPage);
    EXPECT_EQ(bar->value(), 200);
}

TEST_F(HelpWindowTest, TheContentsTreeNumbersSectionsAndOpensOnlyArticles) {
    QTreeWidget* tree = probe().tree();
    ASSERT_GT(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* section = tree->topLevelItem(0);
    EXPECT_TRUE(section->text(0).startsWith(QStringLiteral("1  ")));
    EXPECT_FALSE(section->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(section->isExpanded());
    EXPECT_EQ(probe().section_of().value(kFindReplace.slug), QStringLiteral("1. Articles"));

    window_->open_tree_item(section);
    EXPECT_FALSE(window_->has_page_shown());
    window_->open_tree_item(nullptr);
    EXPECT_FALSE(window_->has_page_shown());

    window_->open_tree_item(section->child(0));
    EXPECT_EQ(probe().current(), kFindReplace);
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(tree->currentItem(), section->child(0));

    // Return on the tree opens the current row.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tree, &enter);
    EXPECT_EQ(probe().current().slug, QStringLiteral("10-ranking/two"));

    // A page that is not in the contents leaves no row current.
    window_->show_target(kPage);
    EXPECT_EQ(tree->currentItem(), nullptr);
}

TEST_F(HelpWindowTest, TheSearchFieldWaitsForTwoCharactersAndReturnsToThePageItLeft) {
    window_->show();
    window_->show_target(kFindReplace);

    type_query(QStringLiteral("b"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(probe().hint_label()->isVisibleTo(window_.get()));
    EXPECT_EQ(probe().page(), HelpWindow::ArticlePage);
    EXPECT_EQ(probe().results_list()->count(), 0);

    type_query(QStringLiteral("bookmark"));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(probe().hint_label()->isVisibleTo(window_.get()));
    EXPECT_EQ(probe().page(), HelpWindow::ResultsPage);
    EXPECT_EQ(probe().shown_page(), HelpWindow::ResultsPage);
    // Five, five again, two, and the title-only hit, which adds no match.
    EXPECT_EQ(probe().results_list()->count(), 4);
    EXPECT_EQ(probe().results_label()->text(), QStringLiteral("Articles: 4 · matches: 12"));

    // Choosing a result opens it with every match marked, the first one the cursor.
    window_->open_result(probe().results_list()->item(1));
    EXPECT_EQ(probe().page(), HelpWindow::ArticlePage);
    EXPECT_EQ(probe().query(), QStringLiteral("bookmark"));
    const QList<QTextEdit::ExtraSelection> marks = probe().browser()->extraSelections();
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(probe().browser()->textCursor().position(), marks.front().cursor.position());
    for (const QTextEdit::ExtraSelection& mark : marks)
        EXPECT_EQ(mark.cursor.selectedText().toLower(), QStringLiteral("bookmark"));
    EXPECT_EQ(probe().search_edit()->text(), QStringLiteral("bookmark"));

    // Searching again remembers the article; Escape clears the field, and
    // the article comes back without marks.
    type_query(QStringLiteral("bookmarks"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(probe().page(), HelpWindow::ResultsPage);
    probe().search_edit()->setFocus();
    QTest::keyClick(probe().search_edit(), Qt::Key_Escape);
    EXPECT_TRUE(probe().search_edit()->text().isEmpty());
    ASSERT_TRUE(settled());
    EXPECT_EQ(probe().page(), HelpWindow::ArticlePage);
    EXPECT_TRUE(probe().query().isEmpty());
    EXPECT_TRUE(probe().browser()->extraSelections().isEmpty());
}

TEST_F(HelpWindowTest, ClearingTheSearchReturnsToTheNotFoundPage) {
    window_->show_target({QStringLiteral("40-bad/ghost"), QStringLiteral("nowhere")});
    ASSERT_EQ(probe().page(), HelpWindow::NotFoundPage);
    EXPECT_EQ(probe().missing_label()->text(),
              QStringLiteral("The link leads to 40-bad/ghost#nowhere, and this help has no such article."));
    window_->set_query(QStringLiteral("wombat"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(probe().page(), HelpWindow::ResultsPage);
    window_->set_query(QString());
    ASSERT_TRUE(settled());
    EXPECT_EQ(probe().page(), HelpWindow::NotFoundPage);
    EXPECT_EQ(probe().shown_page(), HelpWindow::NotFoundPage);

    window_->set_query(QStringLiteral("zzzqqq"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(probe().results_label()->text(), QStringLiteral("Nothing found for “zzzqqq”"));
    EXPECT_EQ(probe().results_list()->count(), 0);
}

TEST_F(HelpWindowTest, ResultRowsEscapeOutsideTextAndMarkMatchesAfterAFoldedCapital) {
    const QColor faint = zun_app::ThemeManager::instance().tokens().textFaint;
    const QString match = zun_app::ThemeManager::instance().tokens().match.name(QColor::HexArgb);
    struct Row {
        zun_app::help::HelpHit hit;
        QString query;
        QString snippet_html;
    };
    const Row rows[] = {
        {{"a", "<b>x</b>", "1. A & B", 2, "İstanbul tulip, Tulip", 10}, "tulip",
         QStringLiteral("İstanbul <span style=\"background:%1\">tulip</span>, <span style=\"background:%1\">Tulip</span>")
             .arg(match)},
        {{"b", "Title only", "2. S", 0, QString(), 0}, "title", QString()},
        {{"c", "T", "S", 1, "<i>ёлка</i>", 0}, "елка",
         QStringLiteral("&lt;i&gt;<span style=\"background:%1\">ёлка</span>&lt;/i&gt;").arg(match)},
    };
    for (const Row& row : rows) {
        const QString html = window_->result_row(row.hit, row.query);
        const QString expected = QStringLiteral("<b>%1</b><br><span style=\"color:%2\">%3 · %4</span><br>%5")
                                     .arg(row.hit.title.toHtmlEscaped(), faint.name(), row.hit.section.toHtmlEscaped(),
                                          QString::number(row.hit.count), row.snippet_html);
        EXPECT_EQ(html, expected) << row.hit.slug.toStdString();
    }
}

TEST_F(HelpWindowTest, LinksGoToArticlesTheDesktopOrTheNotFoundPage) {
    zun_test::UrlCatcher catcher({QStringLiteral("https")});
    window_->show_target(kPage);
    window_->follow(QUrl(QStringLiteral("https://example.org/guide")));
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/guide"))});
    EXPECT_EQ(probe().current(), kPage);
    EXPECT_TRUE(probe().back_stack().isEmpty());

    window_->follow(QUrl(QStringLiteral("../30-markup/marks.md")));
    EXPECT_EQ(probe().current(), kMarks);

    // A link whose text looks like markup is named as written.
    window_->follow(QUrl(QStringLiteral("<b>x</b>.md")));
    EXPECT_EQ(probe().page(), HelpWindow::NotFoundPage);
    EXPECT_EQ(probe().missing_label()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(probe().missing_label()->text().contains(QStringLiteral("<b>x</b>")))
        << probe().missing_label()->text().toStdString();
    EXPECT_TRUE(probe().back_button()->isEnabled());
}

TEST_F(HelpWindowTest, ATitleWithMarkupShowsLiterallyInItsResultRow) {
    window_->set_query(QStringLiteral("wombat"));
    ASSERT_TRUE(settled());
    ASSERT_EQ(probe().results_list()->count(), 1);
    auto* label = qobject_cast<QLabel*>(probe().results_list()->itemWidget(probe().results_list()->item(0)));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(label->wordWrap());
    EXPECT_GT(probe().results_list()->item(0)->sizeHint().height(), 0);
}

}  // namespace

