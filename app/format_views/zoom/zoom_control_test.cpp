// The zoom control and its menu: the menu follows the model, its presses
// report choices, and it goes away on Escape or a press outside it without
// swallowing that press; the control does not reopen it from the press
// that dismissed it.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

#include "app/format_views/zoom/zoom_control.h"
#include "app/format_views/zoom/zoom_menu.h"
#include "app/format_views/zoom/zoom_model.h"

namespace {

using zun_app::FitMode;
using zun_app::ZoomControl;
using zun_app::ZoomMenu;
using zun_app::ZoomModel;

// A widget that counts the key presses it receives.
class KeySink : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        QWidget::keyPressEvent(event);
    }
};

class ZoomControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(host.get());
        sink = new KeySink;
        sink->setFocusPolicy(Qt::StrongFocus);
        sink->setFixedSize(120, 40);
        other = new QPushButton(QStringLiteral("Другая кнопка"));
        control = new ZoomControl;
        layout->addWidget(sink);
        layout->addWidget(other);
        layout->addWidget(control);
        escape_action = new QAction(host.get());
        escape_action->setShortcut(Qt::Key_Escape);
        host->addAction(escape_action);
        host->resize(600, 80);
        host->move(100, 100);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        sink->setFocus();
        control->bind(&model);
    }

    QToolButton* button(const char* name) const { return control->findChild<QToolButton*>(QLatin1String(name)); }

    ZoomMenu* open() {
        control->open_menu();
        ZoomMenu* menu = control->menu();
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(menu != nullptr && menu->isVisible());
        return menu;
    }

    ZoomModel model;
    std::unique_ptr<QWidget> host;
    KeySink* sink = nullptr;
    QPushButton* other = nullptr;
    ZoomControl* control = nullptr;
    QAction* escape_action = nullptr;
};

TEST(ZoomMenuTest, NearestPresetTakesTheSmallerOnATie) {
    ZoomMenu menu;
    const struct {
        int zoom;
        int preset;
    } cases[] = {{175, 4}, {62, 0}, {63, 1}, {112, 2}, {113, 3}, {100, 2}, {50, 0}, {400, 5}, {30, 0}};
    for (const auto& c : cases) {
        menu.set_state(c.zoom, FitMode::None);
        EXPECT_EQ(menu.nearest_preset_index(), c.preset) << c.zoom;
    }
}

TEST_F(ZoomControlTest, MenuPressesReportTheirChoiceAndDeadAreasKeepItOpen) {
    const struct {
        const char* what;
        QPoint point;
        int zoom;  // the model's zoom afterwards; 0: the menu stays open
        FitMode fit;
    } cases[] = {
        {"zoom in", ZoomMenu::top_row_rect(0).center(), 110, FitMode::None},
        {"zoom out", ZoomMenu::top_row_rect(1).center(), 90, FitMode::None},
        {"actual size", ZoomMenu::top_row_rect(2).center(), 100, FitMode::None},
        {"preset 125", ZoomMenu::preset_rect(3).center(), 125, FitMode::None},
        {"preset 200", ZoomMenu::preset_rect(5).center(), 200, FitMode::None},
        {"fit width", ZoomMenu::fit_row_rect(0).center(), 100, FitMode::Width},
        {"whole page", ZoomMenu::fit_row_rect(1).center(), 100, FitMode::Page},
        {"first divider", QPoint(100, ZoomMenu::div1_y()), 0, FitMode::None},
        {"between presets", QPoint(ZoomMenu::preset_rect(1).right() + 2, 105), 0, FitMode::None},
        {"left of the presets", QPoint(4, 105), 0, FitMode::None},
        {"third divider", QPoint(100, ZoomMenu::div3_y()), 0, FitMode::None},
        {"footer", QPoint(100, ZoomMenu::footer_top() + 8), 0, FitMode::None},
    };
    for (const auto& c : cases) {
        model.commit(100, FitMode::None);
        ZoomMenu* menu = open();
        QSignalSpy dismissed(menu, &ZoomMenu::dismissed);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, c.point);
        if (c.zoom == 0) {
            EXPECT_TRUE(menu->isVisible()) << c.what;
            EXPECT_EQ(dismissed.count(), 0) << c.what;
            control->close_menu();
        } else {
            EXPECT_FALSE(menu->isVisible()) << c.what;
            EXPECT_EQ(dismissed.count(), 1) << c.what;
            EXPECT_EQ(model.zoom_percent(), c.zoom) << c.what;
            EXPECT_EQ(model.fit(), c.fit) << c.what;
            EXPECT_FALSE(control->menu_open()) << c.what;
        }
    }
}

TEST_F(ZoomControlTest, EscapeDismissesOnceAndIsNotPassedOn) {
    ZoomMenu* menu = open();
    QSignalSpy dismissed(menu, &ZoomMenu::dismissed);
    QSignalSpy shortcut(escape_action, &QAction::triggered);
    QTest::keyClick(sink, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(control->menu_open());
    EXPECT_EQ(sink->presses, 0) << "the menu consumed the Escape";
    EXPECT_EQ(shortcut.count(), 0);
    // Once the menu is gone, Escape belongs to the window again.
    QTest::keyClick(sink, Qt::Key_A);
    EXPECT_EQ(sink->presses, 1);
}

TEST_F(ZoomControlTest, AnOutsidePressDismissesOnceAndStillReachesItsTarget) {
    ZoomMenu* menu = open();
    QSignalSpy dismissed(menu, &ZoomMenu::dismissed);
    QSignalSpy pressed(other, &QPushButton::pressed);
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(other->isDown());
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseRelease(other, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(ZoomControlTest, ThePressThatDismissesOnThePercentageDoesNotReopen) {
    QToolButton* pct = button("zoomPct");
    ASSERT_NE(pct, nullptr);
    QTest::mouseClick(pct, Qt::LeftButton);
    ASSERT_TRUE(control->menu_open());
    ZoomMenu* menu = control->menu();
    ASSERT_TRUE(menu->isVisible());

    QElapsedTimer since;
    since.start();
    QTest::mouseClick(pct, Qt::LeftButton);
    // The press dismissed the menu; its click came within the guard.
    ASSERT_LT(since.elapsed(), ZoomControl::kReopenGuardMs) << "the machine stalled for the whole guard";
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(control->menu_open());

    // Once the guard has passed, a click opens it again.
    while (since.elapsed() < ZoomControl::kReopenGuardMs + 20) QTest::qWait(20);
    QTest::mouseClick(pct, Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(control->menu_open());
}

TEST_F(ZoomControlTest, ControlFollowsTheModelAndPlacesTheMenuUnderItsRightEdge) {
    model.commit(50, FitMode::None);
    EXPECT_EQ(button("zoomPct")->text(), QStringLiteral("50%"));
    EXPECT_FALSE(button("zoomOut")->isEnabled());
    EXPECT_TRUE(button("zoomIn")->isEnabled());
    model.commit(400, FitMode::Width);
    EXPECT_EQ(button("zoomPct")->text(), QStringLiteral("400%"));
    EXPECT_TRUE(button("zoomOut")->isEnabled());
    EXPECT_FALSE(button("zoomIn")->isEnabled());

    QTest::mouseClick(button("zoomOut"), Qt::LeftButton);
    EXPECT_EQ(model.zoom_percent(), 390);
    EXPECT_EQ(model.fit(), FitMode::None);

    ZoomMenu* menu = open();
    const QRect control_rect(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_EQ(menu->frameGeometry().right(), control_rect.right());
    EXPECT_EQ(menu->frameGeometry().top(), control_rect.bottom() + 1 + 6);
    // While it is shown it follows the model.
    model.commit(175, FitMode::None);
    EXPECT_EQ(menu->nearest_preset_index(), 4);
}

TEST(ZoomControlUnbound, ThePercentageButtonDoesNothing) {
    ZoomControl control;
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    QTest::mouseClick(control.findChild<QToolButton*>(QStringLiteral("zoomPct")), Qt::LeftButton);
    EXPECT_EQ(control.menu(), nullptr);
    EXPECT_FALSE(control.menu_open());
}

}  // namespace
