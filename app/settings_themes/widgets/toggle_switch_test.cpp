#include "app/settings_themes/widgets/toggle_switch.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"

namespace zun_app {
namespace {

using zun_test::grab_image;
using zun_test::near_color;

TEST(ToggleSwitch, IsACheckableFixedSwitchThatTakesNoFocus) {
    ToggleSwitch toggle;
    EXPECT_TRUE(toggle.isCheckable());
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggle.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(toggle.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(toggle.size(), QSize(34, 18));
    EXPECT_EQ(toggle.sizeHint(), QSize(34, 18));
    EXPECT_EQ(toggle.minimumSize(), toggle.maximumSize());

    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    toggle.click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.front().front().toBool());
}

// The knob is 14 pixels round at x 2 (off) or 18 (on); probed on both sides
// of its edges where no antialiasing reaches.
TEST(ToggleSwitch, TheKnobSitsAtTwoWhenOffAndEighteenWhenOn) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    ToggleSwitch toggle;

    const QImage off = grab_image(toggle);
    EXPECT_TRUE(near_color(off.pixelColor(9, 9), t.text, 8)) << off.pixelColor(9, 9).name().toStdString();
    EXPECT_TRUE(near_color(off.pixelColor(15, 9), t.text, 8));
    EXPECT_TRUE(near_color(off.pixelColor(18, 9), t.elevated, 8)) << off.pixelColor(18, 9).name().toStdString();
    EXPECT_TRUE(near_color(off.pixelColor(25, 9), t.elevated, 8));

    toggle.setChecked(true);
    const QImage on = grab_image(toggle);
    EXPECT_TRUE(near_color(on.pixelColor(25, 9), t.accentText, 8)) << on.pixelColor(25, 9).name().toStdString();
    EXPECT_TRUE(near_color(on.pixelColor(19, 9), t.accentText, 8));
    EXPECT_TRUE(near_color(on.pixelColor(16, 9), t.accent, 8)) << on.pixelColor(16, 9).name().toStdString();
    EXPECT_TRUE(near_color(on.pixelColor(9, 9), t.accent, 8));
}

}  // namespace
}  // namespace zun_app
