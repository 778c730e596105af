#include "app/format_views/pdf/pdf_toolbar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/format_views/pdf/pdf_props_popover.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

constexpr int kWaitMs = 30000;

class PdfToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar.resize(900, 42);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    QToolButton* tool(const char* role) {
        for (QToolButton* button : bar.findChildren<QToolButton*>(QStringLiteral("pdfTool")))
            if (button->property("role").toString() == QLatin1String(role)) return button;
        ADD_FAILURE() << "no tool " << role;
        return nullptr;
    }
    QLineEdit* field() { return bar.findChild<QLineEdit*>(QStringLiteral("pdfPageEdit")); }
    QLabel* total() { return bar.findChild<QLabel*>(QStringLiteral("pdfPageTotal")); }
    QLabel* engine() { return bar.findChild<QLabel*>(QStringLiteral("pdfEngine")); }

    PdfToolbar bar;
};

TEST_F(PdfToolbarTest, SetPageFillsTheFieldAndTheTotalAndEnablesTheStepsThatExist) {
    struct Case {
        int current0, count;
        QString field, total;
        bool previous, next;
    };
    const Case cases[] = {
        {0, 0, "", "/ 0", false, false},
        {0, 1, "1", "/ 1", false, false},
        {4, 5, "5", "/ 5", true, false},
        {0, 5, "1", "/ 5", false, true},
        {499, 1000, "500", "/ 1000", true, true},
    };
    QSignalSpy entered(&bar, &PdfToolbar::pageEntered);
    for (const Case& c : cases) {
        bar.set_page(c.current0, c.count);
        EXPECT_EQ(field()->text(), c.field) << c.current0 << "/" << c.count;
        EXPECT_EQ(total()->text(), c.total);
        EXPECT_EQ(tool("prevPage")->isEnabled(), c.previous) << c.current0 << "/" << c.count;
        EXPECT_EQ(tool("nextPage")->isEnabled(), c.next) << c.current0 << "/" << c.count;
    }
    EXPECT_TRUE(entered.isEmpty());
}

TEST_F(PdfToolbarTest, ReturnEmitsTheTypedPageAndEscapeRestoresTheCurrentOne) {
    bar.set_page(1, 2);
    QSignalSpy entered(&bar, &PdfToolbar::pageEntered);
    bar.focus_page_field();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field()->hasFocus(); }, kWaitMs));
    EXPECT_EQ(field()->selectedText(), "2");

    field()->clear();
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_TRUE(entered.isEmpty()) << "an empty field names no page";

    QTest::keyClicks(field(), "3");
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered.at(0).at(0).toInt(), 3) << "the tab, not the toolbar, knows the document has 2 pages";

    field()->selectAll();
    QTest::keyClicks(field(), "17");
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(field()->text(), "2");
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_EQ(entered.size(), 1);

    // The validator keeps letters and zero out.
    field()->setFocus();
    field()->selectAll();
    QTest::keyClicks(field(), "x0");
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(entered.size(), 1);
}

TEST_F(PdfToolbarTest, ToolsAreExclusiveAndSearchOffFromTheTabDoesNotToggleBack) {
    QSignalSpy tool_changed(&bar, &PdfToolbar::toolChanged);
    QSignalSpy toggled(&bar, &PdfToolbar::searchToggled);
    EXPECT_TRUE(tool("hand")->isChecked());

    QTest::mouseClick(tool("search"), Qt::LeftButton);
    EXPECT_TRUE(tool("search")->isChecked());
    EXPECT_FALSE(tool("hand")->isChecked());
    ASSERT_EQ(tool_changed.size(), 1);
    EXPECT_FALSE(tool_changed.at(0).at(0).toBool());
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());

    // A click on the checked tool keeps it checked and says so again.
    QTest::mouseClick(tool("search"), Qt::LeftButton);
    EXPECT_TRUE(tool("search")->isChecked());
    EXPECT_EQ(toggled.size(), 2);

    bar.set_search_active(false);
    EXPECT_TRUE(tool("hand")->isChecked());
    EXPECT_FALSE(tool("search")->isChecked());
    ASSERT_EQ(tool_changed.size(), 3);
    EXPECT_TRUE(tool_changed.last().at(0).toBool());
    EXPECT_EQ(toggled.size(), 2) << "the find bar closing must not be told to close again";

    bar.activate_search();
    EXPECT_TRUE(bar.search_checked());
    EXPECT_EQ(toggled.size(), 3);
    QTest::mouseClick(tool("hand"), Qt::LeftButton);
    EXPECT_FALSE(toggled.last().at(0).toBool());
    EXPECT_TRUE(tool_changed.last().at(0).toBool());
}

TEST_F(PdfToolbarTest, PreviousAndNextRepeatWhileHeld) {
    bar.set_page(5, 20);
    QSignalSpy next(&bar, &PdfToolbar::nextPage);
    QSignalSpy previous(&bar, &PdfToolbar::prevPage);
    for (QToolButton* button : {tool("nextPage"), tool("prevPage")}) {
        EXPECT_TRUE(button->autoRepeat());
        EXPECT_EQ(button->autoRepeatDelay(), 300);
        EXPECT_EQ(button->autoRepeatInterval(), 80);
    }
    QTest::mousePress(tool("nextPage"), Qt::LeftButton);
    EXPECT_TRUE(next.wait(kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.size() >= 2; }, kWaitMs)) << "held, the button repeats";
    QTest::mouseRelease(tool("nextPage"), Qt::LeftButton);
    EXPECT_TRUE(previous.isEmpty());
}

TEST_F(PdfToolbarTest, EngineLabelShowsTheTextLayerAndTogglesThePopoverWithTheReopenGuard) {
    EXPECT_TRUE(engine()->text().contains(QStringLiteral("text layer ✗")));
    bar.set_engine_info(true);
    EXPECT_TRUE(engine()->text().contains(QStringLiteral("text layer ✓")));
    EXPECT_EQ(engine()->textFormat(), Qt::RichText);

    PdfDocProps first;
    first.title = QStringLiteral("Отчёт");
    bar.set_doc_props(first);
    EXPECT_EQ(bar.props_popover(), nullptr) << "a hidden popover only stores the record";

    QTest::mousePress(engine(), Qt::LeftButton);
    PdfPropsPopover* popover = bar.props_popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }, kWaitMs));
    EXPECT_EQ(popover->rows().first().value, QStringLiteral("Отчёт"));
    const QPoint label_corner = engine()->mapToGlobal(QPoint(engine()->width(), engine()->height()));
    EXPECT_EQ(popover->geometry().right() + 1, label_corner.x());
    EXPECT_EQ(popover->geometry().top(), label_corner.y() + 6);

    PdfDocProps second = first;
    second.pages = QStringLiteral("3");
    bar.set_doc_props(second);
    EXPECT_EQ(popover->rows().size(), 3) << "a visible popover is refreshed at once";

    // The popover dismisses itself on the press outside it, before the label
    // sees that press: the label must not open it again.
    QSignalSpy dismissed(popover, &PdfPropsPopover::dismissed);
    popover->close();
    emit popover->dismissed();
    bar.toggle_props_popover();
    EXPECT_FALSE(popover->isVisible()) << "within 200 ms of closing";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (!popover->isVisible()) bar.toggle_props_popover();
            return popover->isVisible();
        },
        kWaitMs))
        << "after the guard";
    bar.toggle_props_popover();
    EXPECT_FALSE(popover->isVisible());
}

TEST(PdfIconTest, BothGlyphsDrawAndAnUnknownValueGivesNothing) {
    EXPECT_FALSE(pdf_icon(PdfGlyph::Hand, Qt::black, 16).isNull());
    EXPECT_FALSE(pdf_icon(PdfGlyph::Search, Qt::black, 16).isNull());
    EXPECT_TRUE(pdf_icon(static_cast<PdfGlyph>(7), Qt::black, 16).isNull());
}

}  // namespace
}  // namespace zun_app
