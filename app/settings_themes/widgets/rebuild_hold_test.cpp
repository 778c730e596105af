#include "app/settings_themes/widgets/rebuild_hold.h"

#include <QLabel>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

TEST(RebuildHold, AVisibleWidgetDoesNotPaintUntilItsNewChildrenAreSettled) {
    QWidget page;
    page.show();
    bool delivered = false;
    {
        RebuildHold hold(&page);
        EXPECT_FALSE(page.updatesEnabled());
        auto* child = new QLabel(QStringLiteral("new row"), &page);
        QMetaObject::invokeMethod(child, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        EXPECT_FALSE(delivered);
    }
    // Delivered by the hold's end, without the event loop.
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(page.updatesEnabled());
}

TEST(RebuildHold, LeavesHiddenWidgetsAndUpdatesSwitchedOffByOthersAlone) {
    QWidget hidden;
    {
        RebuildHold hold(&hidden);
        EXPECT_TRUE(hidden.updatesEnabled());
    }
    EXPECT_TRUE(hidden.updatesEnabled());

    QWidget frozen;
    frozen.show();
    frozen.setUpdatesEnabled(false);
    { RebuildHold hold(&frozen); }
    EXPECT_FALSE(frozen.updatesEnabled());
}

}  // namespace
}  // namespace zun_app
