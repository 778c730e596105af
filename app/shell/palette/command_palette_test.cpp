#include "app/shell/palette/command_palette.h"

#include <QAction>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

// A parent for the overlay and a menu bar of `items` commands in one menu.
class CommandPaletteTest : public testing::Test {
protected:
    void SetUp() override {
        host_.resize(800, 600);
        palette_ = new CommandPalette(&host_);
        host_.show();
    }

    QMenu* fill(int items) {
        QMenu* menu = bar_.addMenu("&File");
        menu->setObjectName("menuFile");
        for (int i = 0; i < items; ++i) menu->addAction(QStringLiteral("Item %1").arg(i));
        return menu;
    }

    int current() const { return palette_->list()->currentRow(); }
    void key(Qt::Key k) { QTest::keyClick(palette_->input(), k); }

    QWidget host_;
    QMenuBar bar_;
    CommandPalette* palette_ = nullptr;
};

TEST_F(CommandPaletteTest, StartsHiddenAndOpensOverItsParentWithEveryCommand) {
    EXPECT_TRUE(palette_->isHidden());
    EXPECT_EQ(help::context_of(palette_), help::kCommandsLink);
    fill(3);
    palette_->open_for(&bar_);
    EXPECT_TRUE(palette_->isVisible());
    EXPECT_EQ(palette_->geometry(), host_.rect());
    EXPECT_EQ(palette_->list()->count(), 3);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(palette_->list()->item(1)->text(), "File: Item 1");
    EXPECT_TRUE(palette_->input()->placeholderText().startsWith("Type a command"));
    EXPECT_EQ(palette_->list()->focusPolicy(), Qt::NoFocus);

    // Reopening starts from an empty query.
    QTest::keyClicks(palette_->input(), "item 2");
    EXPECT_EQ(palette_->list()->count(), 1);
    palette_->dismiss();
    palette_->open_for(&bar_);
    EXPECT_TRUE(palette_->input()->text().isEmpty());
    EXPECT_EQ(palette_->list()->count(), 3);
}

TEST_F(CommandPaletteTest, ThePanelIsClampedInWidthAndShowsOneToTenRows) {
    struct Case {
        int width;
        int items;
        QRect panel;
    };
    const Case cases[] = {
        {300, 0, QRect((300 - 320) / 2, 64, 320, 34 + 64)},
        {351, 3, QRect((351 - 320) / 2, 64, 320, 3 * 34 + 64)},
        {500, 10, QRect(16, 64, 468, 10 * 34 + 64)},
        {1000, 25, QRect(210, 64, 580, 10 * 34 + 64)},
    };
    for (const Case& c : cases) {
        bar_.clear();
        fill(c.items);
        host_.resize(c.width, 700);
        palette_->open_for(&bar_);
        EXPECT_EQ(palette_->panel()->geometry(), c.panel) << c.width << " x " << c.items;
        EXPECT_EQ(palette_->list()->height(), c.panel.height() - 64);
        palette_->dismiss();
    }
}

TEST_F(CommandPaletteTest, AnOpenPaletteFollowsItsParentsSize) {
    fill(2);
    palette_->open_for(&bar_);
    host_.resize(400, 500);
    EXPECT_EQ(palette_->geometry(), host_.rect());
    EXPECT_EQ(palette_->panel()->width(), 368);
    palette_->dismiss();
    host_.resize(900, 500);
    EXPECT_EQ(palette_->width(), 400);  // hidden: left alone until the next opening
}

TEST_F(CommandPaletteTest, UpAndDownWrapEscapeClosesAndOtherKeysReachTheInput) {
    fill(4);
    palette_->open_for(&bar_);
    QSignalSpy closed(palette_, &CommandPalette::closed);
    key(Qt::Key_Up);
    EXPECT_EQ(current(), 3);
    key(Qt::Key_Down);
    EXPECT_EQ(current(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(current(), 2);
    QTest::keyClicks(palette_->input(), "3");
    EXPECT_EQ(palette_->input()->text(), "3");
    EXPECT_EQ(palette_->list()->count(), 1);
    EXPECT_EQ(current(), 0);
    key(Qt::Key_Escape);
    EXPECT_TRUE(palette_->isHidden());
    EXPECT_EQ(closed.count(), 1);
    palette_->dismiss();  // already hidden: no second signal
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(CommandPaletteTest, EnterHidesThePaletteBeforeTheCommandRuns) {
    QMenu* menu = fill(2);
    QAction* save_as = menu->addAction("Save &As...");
    bool visible_when_run = true;
    int runs = 0;
    QObject::connect(save_as, &QAction::triggered, [&] {
        visible_when_run = palette_->isVisible();
        ++runs;
    });
    palette_->open_for(&bar_);
    QSignalSpy closed(palette_, &CommandPalette::closed);
    QTest::keyClicks(palette_->input(), "save as");
    ASSERT_EQ(palette_->shown_commands().size(), 1);
    key(Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(visible_when_run);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(CommandPaletteTest, AnActionDestroyedMeanwhileDoesNotRunAndThePaletteStillCloses) {
    QMenu* menu = fill(1);
    auto* doomed = new QAction("Doomed", menu);
    menu->addAction(doomed);
    palette_->open_for(&bar_);
    palette_->list()->setCurrentRow(1);
    delete doomed;
    QSignalSpy closed(palette_, &CommandPalette::closed);
    key(Qt::Key_Enter);
    EXPECT_TRUE(palette_->isHidden());
    EXPECT_EQ(closed.count(), 1);

    // Destroyed by whoever hears the palette close, just before it would run.
    auto* late = new QAction("Late", menu);
    menu->addAction(late);
    bool ran = false;
    QObject::connect(late, &QAction::triggered, [&] { ran = true; });
    palette_->open_for(&bar_);
    palette_->list()->setCurrentRow(1);
    QObject::connect(palette_, &CommandPalette::closed, late, [late] { delete late; });
    palette_->invoke_current();
    EXPECT_FALSE(ran);
}

TEST_F(CommandPaletteTest, FocusLossAndAClickOutsideThePanelClose) {
    fill(2);
    palette_->open_for(&bar_);
    QSignalSpy closed(palette_, &CommandPalette::closed);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(palette_->input(), &out);
    EXPECT_TRUE(palette_->isHidden());
    EXPECT_EQ(closed.count(), 1);

    palette_->open_for(&bar_);
    QTest::mouseClick(palette_, Qt::LeftButton, {}, palette_->panel()->geometry().center());
    EXPECT_TRUE(palette_->isVisible());
    QTest::mouseClick(palette_, Qt::LeftButton, {}, QPoint(3, palette_->height() - 3));
    EXPECT_TRUE(palette_->isHidden());
    EXPECT_EQ(closed.count(), 2);
}

TEST_F(CommandPaletteTest, AClickOnARowRunsIt) {
    QMenu* menu = fill(3);
    int runs = 0;
    QObject::connect(menu->actions().at(2), &QAction::triggered, [&] { ++runs; });
    palette_->open_for(&bar_);
    QListWidget* list = palette_->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(palette_->isHidden());
}

TEST_F(CommandPaletteTest, WithNoMatchTheListIsEmptyAndThePanelKeepsOneRow) {
    fill(3);
    palette_->open_for(&bar_);
    QTest::keyClicks(palette_->input(), "zzz");
    EXPECT_EQ(palette_->list()->count(), 0);
    EXPECT_EQ(palette_->panel()->height(), 34 + 64);
    key(Qt::Key_Down);  // nothing to move
    key(Qt::Key_Return);  // nothing to run
    EXPECT_TRUE(palette_->isVisible());

    palette_->open_for(nullptr);
    EXPECT_EQ(palette_->list()->count(), 0);
}

}  // namespace
}  // namespace zun_app
