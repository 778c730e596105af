// The style of the two notice bars built from Qt widgets: the exact style
// sheet, a background that really reaches the screen, and re-theming at
// the next show after a theme switch while hidden.
#include "app/settings_themes/widgets/notice_bar.h"

#include <QWidget>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/widgets/external_change_banner.h"
#include "app/settings_themes/widgets/recovery_banner.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

struct ExternalChange {
    using Bar = ExternalChangeBanner;
    static constexpr char kSelector[] = "zun_app--ExternalChangeBanner";
    static constexpr char kHelp[] = "ecbHelp";
    static void show(Bar* bar) { bar->showChange("a.txt"); }
};

struct Recovery {
    using Bar = RecoveryBanner;
    static constexpr char kSelector[] = "zun_app--RecoveryBanner";
    static constexpr char kHelp[] = "rbHelp";
    static void show(Bar* bar) { bar->show_failed(); }
};

template <typename Kind>
class NoticeBarTest : public ::testing::Test {
protected:
    NoticeBarTest() : bar(new typename Kind::Bar(&host)) {
        host.resize(900, 80);
        bar->setGeometry(0, 0, 900, 44);
        host.show();
    }

    static void switch_theme() {
        ThemeManager& manager = ThemeManager::instance();
        manager.setScheme(manager.schemeId() == "dark" ? "light" : "dark");
    }
    static QString sheet_now() {
        return notice_bar_stylesheet(ThemeManager::instance().tokens(), Kind::kSelector, Kind::kHelp);
    }

    zun_test::TempSettingsProfile profile;
    zun_test::SolidHost host{QColor(0, 255, 0)};
    typename Kind::Bar* bar;
};

using Kinds = ::testing::Types<ExternalChange, Recovery>;
TYPED_TEST_SUITE(NoticeBarTest, Kinds);

TYPED_TEST(NoticeBarTest, TheStyleSheetIsBuiltFromTheTokens) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    ASSERT_EQ(t.warn.alpha(), 255);
    const QString expected =
        QStringLiteral(
            "%7 { background:#21%1; border-bottom:1px solid %2; }"
            "QLabel { color:%3; font-size:12px; background:transparent; }"
            "QPushButton { color:%3; background:%4; border:1px solid %2; border-radius:4px; padding:2px 10px; "
            "font-size:12px; }QPushButton:hover { background:%5; }"
            "QPushButton#%8 { color:%6; background:transparent; border:none; padding:2px 4px; }"
            "QPushButton#%8:hover { text-decoration:underline; }")
            .arg(t.warn.name().mid(1), t.border.name(), t.text.name(), t.elevated.name(), t.panel.name(),
                 t.accent.name(), TypeParam::kSelector, TypeParam::kHelp);
    EXPECT_EQ(this->bar->styleSheet(), expected);
}

// The faint warning background and the bottom border are painted.
TYPED_TEST(NoticeBarTest, TheBackgroundIsPainted) {
    TypeParam::show(this->bar);
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QImage image = zun_test::grab_image(this->host);
    QColor wash = t.warn;
    wash.setAlpha(0x21);
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(3, 3), zun_test::blend(wash, this->host.color())))
        << image.pixelColor(3, 3).name().toStdString();
    QColor border = t.border;
    border.setAlpha(255);
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(3, 43), border)) << image.pixelColor(3, 43).name().toStdString();
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(3, 60), this->host.color(), 0));
}

TYPED_TEST(NoticeBarTest, ASwitchWhileHiddenRestylesAtTheNextShow) {
    const QString before = this->bar->styleSheet();
    this->switch_theme();
    this->switch_theme();
    this->switch_theme();
    ASSERT_NE(this->sheet_now(), before);
    EXPECT_EQ(this->bar->styleSheet(), before);
    TypeParam::show(this->bar);
    EXPECT_EQ(this->bar->styleSheet(), this->sheet_now());

    this->switch_theme();  // while shown: at once
    EXPECT_EQ(this->bar->styleSheet(), before);
}

}  // namespace
}  // namespace zun_app
