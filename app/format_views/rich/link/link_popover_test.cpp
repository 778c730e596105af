// The link popover: what every way out reports (the address without
// surrounding spaces) and that each dismisses exactly once; presses that do
// nothing; Escape consumed before the address field sees it; an outside
// press that still reaches its target; repaints only when the hovered row
// changes.
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/format_views/rich/link/link_popover.h"

namespace {

using zun_app::LinkPopover;

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
};

const QString kTyped = QStringLiteral("  https://пример.рф/путь?q=שלום#😀 \t");
const QString kTrimmed = QStringLiteral("https://пример.рф/путь?q=שלום#😀");

class LinkPopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(host.get());
        behind = new QPushButton(QStringLiteral("Текст за окном"));
        layout->addWidget(behind);
        escape_action = new QAction(host.get());
        escape_action->setShortcut(Qt::Key_Escape);
        host->addAction(escape_action);
        host->resize(500, 300);
        host->move(600, 100);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        popover = new LinkPopover(host.get());
        popover->move(100, 100);
    }

    QLineEdit* field() const { return popover->findChild<QLineEdit*>(); }

    void show_with(const QString& url) {
        popover->set_url(url);
        popover->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    }

    std::unique_ptr<QWidget> host;
    QPushButton* behind = nullptr;
    QAction* escape_action = nullptr;
    LinkPopover* popover = nullptr;
};

TEST_F(LinkPopoverTest, EveryWayOutReportsTheTrimmedAddressAndDismissesOnce) {
    const struct {
        const char* way;
        std::function<void(LinkPopover*, QLineEdit*, QWidget*)> act;
        const char* signal;  // the action signal expected; null: only dismissed
    } ways[] = {
        {"Return in the field", [](LinkPopover*, QLineEdit* f, QWidget*) { QTest::keyClick(f, Qt::Key_Return); }, "entered"},
        {"open row", [](LinkPopover* p, QLineEdit*, QWidget*) { QTest::mouseClick(p, Qt::LeftButton, {}, LinkPopover::action_rect(0).center()); }, "open"},
        {"copy row, right button", [](LinkPopover* p, QLineEdit*, QWidget*) { QTest::mouseClick(p, Qt::RightButton, {}, LinkPopover::action_rect(1).center()); }, "copy"},
        {"break row, its last line", [](LinkPopover* p, QLineEdit*, QWidget*) { QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(200, 134)); }, "break"},
        {"Escape in the field", [](LinkPopover*, QLineEdit* f, QWidget*) { QTest::keyClick(f, Qt::Key_Escape); }, nullptr},
        {"Escape elsewhere", [](LinkPopover*, QLineEdit*, QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); }, nullptr},
        {"press outside", [](LinkPopover*, QLineEdit*, QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }, nullptr},
    };
    for (const auto& w : ways) {
        show_with(kTyped);
        QSignalSpy entered(popover, &LinkPopover::urlEntered);
        QSignalSpy opened(popover, &LinkPopover::openRequested);
        QSignalSpy copied(popover, &LinkPopover::copyRequested);
        QSignalSpy broken(popover, &LinkPopover::breakRequested);
        QSignalSpy dismissed(popover, &LinkPopover::dismissed);
        w.act(popover, field(), behind);
        EXPECT_FALSE(popover->isVisible()) << w.way;
        EXPECT_EQ(dismissed.count(), 1) << w.way;
        const std::string expected = w.signal != nullptr ? w.signal : "";
        EXPECT_EQ(entered.count(), expected == "entered" ? 1 : 0) << w.way;
        EXPECT_EQ(opened.count(), expected == "open" ? 1 : 0) << w.way;
        EXPECT_EQ(copied.count(), expected == "copy" ? 1 : 0) << w.way;
        EXPECT_EQ(broken.count(), expected == "break" ? 1 : 0) << w.way;
        for (QSignalSpy* spy : {&entered, &opened, &copied}) {
            if (!spy->isEmpty()) EXPECT_EQ(spy->at(0).at(0).toString(), kTrimmed) << w.way;
        }
        // Once hidden, nothing more comes.
        QTest::mouseClick(behind, Qt::LeftButton);
        QTest::keyClick(behind, Qt::Key_Escape);
        EXPECT_EQ(dismissed.count(), 1) << w.way;
    }
}

TEST_F(LinkPopoverTest, PressesOnTheDividerGapThePanelAndTheFieldKeepItOpen) {
    show_with(kTyped);
    QSignalSpy dismissed(popover, &LinkPopover::dismissed);
    QSignalSpy opened(popover, &LinkPopover::openRequested);
    QSignalSpy copied(popover, &LinkPopover::copyRequested);
    QSignalSpy broken(popover, &LinkPopover::breakRequested);
    for (const QPoint point : {QPoint(100, 97), QPoint(130, LinkPopover::div_y()), QPoint(5, 107), QPoint(262, 140),
                               QPoint(4, 20), QPoint(130, 38)}) {
        QTest::mouseClick(popover, Qt::LeftButton, {}, point);
        EXPECT_TRUE(popover->isVisible()) << point.x() << "," << point.y();
    }
    QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(30, 14));
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(dismissed.count() + opened.count() + copied.count() + broken.count(), 0);
    EXPECT_EQ(popover->current_url(), kTrimmed);
}

TEST_F(LinkPopoverTest, EscapeIsConsumedBeforeTheFieldOrAShortcutSeesIt) {
    show_with(kTyped);
    ASSERT_TRUE(field()->hasFocus());
    EventCounter keys(QEvent::KeyPress);
    field()->installEventFilter(&keys);
    QSignalSpy shortcut(escape_action, &QAction::triggered);
    QSignalSpy dismissed(popover, &LinkPopover::dismissed);
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(keys.count, 0);
    EXPECT_EQ(shortcut.count(), 0);
    EXPECT_FALSE(popover->isVisible());
    // Hidden, the popover watches nothing: Escape is the window's again.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QTest::keyClick(behind, Qt::Key_Escape);
    EXPECT_EQ(shortcut.count(), 1);
}

TEST_F(LinkPopoverTest, AnOutsidePressStillReachesItsTarget) {
    show_with(kTyped);
    QSignalSpy dismissed(popover, &LinkPopover::dismissed);
    QSignalSpy pressed(behind, &QPushButton::pressed);
    QTest::mousePress(behind, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(behind->isDown());
    QTest::mouseRelease(behind, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(LinkPopoverTest, ShowingFocusesTheFieldWithItsTextSelected) {
    show_with(kTyped);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->selectedText(), kTyped);
    EXPECT_EQ(popover->size(), QSize(264, 143));
    EXPECT_EQ(field()->geometry(), QRect(10, 8, 244, 28));
}

TEST_F(LinkPopoverTest, HoverRepaintsOnlyWhenTheRowChanges) {
    show_with(kTyped);
    EventCounter paints(QEvent::Paint);
    popover->installEventFilter(&paints);
    const auto move_to = [&](QPoint point) {
        QMouseEvent move(QEvent::MouseMove, point, popover->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(popover, &move);
        QApplication::processEvents();
    };
    move_to(LinkPopover::action_rect(0).center());
    EXPECT_EQ(popover->cursor().shape(), Qt::PointingHandCursor);
    paints.count = 0;
    move_to(LinkPopover::action_rect(0).center() + QPoint(40, 3));
    EXPECT_EQ(paints.count, 0) << "within row 0";
    move_to(LinkPopover::action_rect(1).center());
    EXPECT_EQ(paints.count, 1) << "row 0 to row 1";
    paints.count = 0;
    move_to(QPoint(100, 100));  // the divider gap
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(popover->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
