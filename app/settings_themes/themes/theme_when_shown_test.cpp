#include "app/settings_themes/themes/theme_when_shown.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/themes/theme_manager.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

class ThemeWhenShownTest : public ::testing::Test {
protected:
    // A real switch of the process-wide manager, to the other scheme.
    void switch_theme() {
        ThemeManager& manager = ThemeManager::instance();
        manager.setScheme(manager.schemeId() == "dark" ? "light" : "dark");
    }

    zun_test::TempSettingsProfile profile;
    QWidget widget;
    int runs = 0;
};

TEST_F(ThemeWhenShownTest, DoesNotRunWhenAttached) {
    widget.show();
    new ThemeWhenShown(&widget, [this] { ++runs; });
    EXPECT_EQ(runs, 0);
}

TEST_F(ThemeWhenShownTest, SeveralSwitchesWhileHiddenRunOnceAtTheNextShow) {
    auto* watcher = new ThemeWhenShown(&widget, [this] { ++runs; });
    for (int i = 0; i < 3; ++i) switch_theme();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(watcher->stale());

    widget.show();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(watcher->stale());
    widget.hide();
    widget.show();
    EXPECT_EQ(runs, 1);
}

TEST_F(ThemeWhenShownTest, ASwitchWhileVisibleRunsAtOnceAndLeavesNothingForLater) {
    widget.show();
    new ThemeWhenShown(&widget, [this] { ++runs; });
    switch_theme();
    EXPECT_EQ(runs, 1);
    widget.hide();
    widget.show();
    EXPECT_EQ(runs, 1);
}

TEST_F(ThemeWhenShownTest, ShowingWithoutASwitchRunsNothing) {
    new ThemeWhenShown(&widget, [this] { ++runs; });
    widget.show();
    widget.hide();
    widget.show();
    EXPECT_EQ(runs, 0);
}

// A child of a hidden window is not visible: it waits for the window's show.
TEST_F(ThemeWhenShownTest, FollowsTheVisibilityOfTheWindow) {
    QWidget* child = new QWidget(&widget);
    new ThemeWhenShown(child, [this] { ++runs; });
    switch_theme();
    EXPECT_EQ(runs, 0);
    widget.show();
    EXPECT_EQ(runs, 1);
}

// The slot can be driven by other signals, also queued.
TEST_F(ThemeWhenShownTest, TheSlotRunsNowOrMarks) {
    auto* watcher = new ThemeWhenShown(&widget, [this] { ++runs; });
    watcher->on_theme_changed();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(watcher->stale());
    widget.show();
    EXPECT_EQ(runs, 1);

    QMetaObject::invokeMethod(watcher, "on_theme_changed", Qt::QueuedConnection);
    EXPECT_EQ(runs, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(watcher->stale());
}

// The watcher is a child of the widget and goes with it.
TEST_F(ThemeWhenShownTest, IsDestroyedWithTheWidget) {
    auto* other = new QWidget;
    QPointer<ThemeWhenShown> watcher = new ThemeWhenShown(other, [this] { ++runs; });
    EXPECT_EQ(watcher->parent(), other);
    delete other;
    EXPECT_TRUE(watcher.isNull());
    switch_theme();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace zun_app
