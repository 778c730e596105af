#include "app/settings_themes/widgets/activity_bar.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

const ThemeTokens& tokens() { return ThemeManager::instance().tokens(); }

bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of `rect` in `image` close to `colour`.
int count_near(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 12) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) n += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    }
    return n;
}

class ActivityBarTest : public testing::Test {
protected:
    void SetUp() override {
        ThemeManager::instance().setDirection(ThemeDirection::Slate);
        ThemeManager::instance().setMode(ThemeMode::Dark);
        bar_.resize(48, 500);
    }
    void TearDown() override { ThemeManager::instance().setDirection(ThemeDirection::Slate); }

    // Sends a press at `point`; gives whether the bar kept the event.
    bool press(const QPoint& point, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(point), bar_.mapToGlobal(QPointF(point)), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(&bar_, &event);
        return event.isAccepted();
    }
    QPoint centre_of(int index) const { return bar_.cell_rect(index).center(); }
    QImage paint() {
        QImage image(bar_.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        bar_.render(&image);
        return image;
    }
    // The two-pixel active bar beside cell `index`.
    QRect active_bar(int index) const {
        const QRect cell = bar_.cell_rect(index);
        return QRect(0, cell.top() + 8, 2, cell.height() - 16);
    }
    QRect icon_square(int index) const {
        const int rail = tokens().railW;
        const int icon = tokens().railIcon;
        const int top = bar_.cell_rect(index).top();
        return QRect((rail - 1) / 2 - icon / 2, (2 * top + rail - 1) / 2 - icon / 2, icon, icon);
    }

    ActivityBar bar_;
};

TEST_F(ActivityBarTest, ItemsCellsAndHits) {
    std::vector<QString> ids;
    for (const auto& item : bar_.items()) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<QString>{"files", "search", "git", "plugin", "book", "gear"}));
    EXPECT_EQ(bar_.active(), "files");
    EXPECT_EQ(bar_.cell_rect(0), QRect(0, 4, 48, 48));
    EXPECT_EQ(bar_.cell_rect(4), QRect(0, 196, 48, 48));
    EXPECT_EQ(bar_.cell_rect(5), QRect(0, 452, 48, 48));  // pinned to the bottom
    EXPECT_EQ(bar_.hit_test(QPoint(10, 3)), -1);
    EXPECT_EQ(bar_.hit_test(QPoint(47, 51)), 0);
    EXPECT_EQ(bar_.hit_test(QPoint(10, 52)), 1);
    EXPECT_EQ(bar_.hit_test(QPoint(10, 300)), -1);
    EXPECT_EQ(bar_.hit_test(QPoint(10, 499)), 5);
    EXPECT_EQ(bar_.hit_test(QPoint(48, 460)), -1);
    EXPECT_EQ(bar_.sizeHint(), QSize(48, 200));

    // On a rail too short for all cells, the earlier item wins the overlap.
    bar_.setMinimumHeight(0);
    bar_.resize(48, 100);
    EXPECT_EQ(bar_.hit_test(QPoint(10, 60)), 1);
}

TEST_F(ActivityBarTest, ClicksActivateAndTheGearOnlyReports) {
    QSignalSpy activated(&bar_, &ActivityBar::activated);

    EXPECT_TRUE(press(centre_of(5)));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.takeFirst().at(0).toString(), "gear");
    EXPECT_EQ(bar_.active(), "files");

    EXPECT_TRUE(press(centre_of(1), Qt::RightButton));  // any button
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.takeFirst().at(0).toString(), "search");
    EXPECT_EQ(bar_.active(), "search");
    const QImage image = paint();
    EXPECT_EQ(count_near(image, active_bar(1), tokens().accent, 2), active_bar(1).width() * active_bar(1).height());
    EXPECT_EQ(count_near(image, active_bar(0), tokens().accent, 2), 0);
    // The active icon is drawn in `text`, the others in `textFaint`.
    EXPECT_GT(count_near(image, icon_square(1), tokens().text, 40), 5);
    EXPECT_GT(count_near(image, icon_square(0), tokens().textFaint, 40), 5);
    EXPECT_EQ(count_near(image, icon_square(0), tokens().text, 10), 0);
    // The gear comes from its resource.
    EXPECT_GT(count_near(image, icon_square(5), tokens().textFaint, 40), 5);

    // activateItem acts like a click; unknown ids do nothing.
    bar_.activateItem("git");
    bar_.activateItem("nothing");
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.takeFirst().at(0).toString(), "git");
    EXPECT_EQ(bar_.active(), "git");
}

TEST_F(ActivityBarTest, DisabledItemsSwallowClicksAndMissesGoToTheBase) {
    QSignalSpy activated(&bar_, &ActivityBar::activated);
    bar_.setItemEnabled("book", false);
    bar_.setItemEnabled("nothing", false);
    EXPECT_TRUE(press(centre_of(4)));  // kept, without effect
    bar_.activateItem("book");
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(bar_.active(), "files");

    // Between the last upper cell and the gear: the base handler ignores it.
    EXPECT_FALSE(press(QPoint(20, 300)));
    EXPECT_EQ(activated.count(), 0);

    // A disabled active item shows no active bar, its icon faint at 40 %.
    bar_.setActive("book");
    const QImage image = paint();
    EXPECT_EQ(count_near(image, active_bar(4), tokens().accent, 2), 0);
    QColor faded = tokens().textFaint;
    faded.setAlphaF(0.4f);
    const QColor on_chrome = QColor::fromRgbF(
        faded.redF() * 0.4f + tokens().chrome.redF() * 0.6f, faded.greenF() * 0.4f + tokens().chrome.greenF() * 0.6f,
        faded.blueF() * 0.4f + tokens().chrome.blueF() * 0.6f);
    EXPECT_GT(count_near(image, icon_square(4), on_chrome, 14), 5);
    EXPECT_EQ(count_near(image, icon_square(4), tokens().textFaint, 10), 0);

    bar_.setItemEnabled("book", true);
    EXPECT_TRUE(press(centre_of(4)));
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(ActivityBarTest, AnUnknownActiveIdMarksNothing) {
    bar_.setActive("elsewhere");
    EXPECT_EQ(bar_.active(), "elsewhere");
    const QImage image = paint();
    EXPECT_EQ(count_near(image, QRect(0, 0, 2, 500), tokens().accent, 2), 0);
}

TEST_F(ActivityBarTest, BadgesAboveZeroOnly) {
    const QRect disc(48 - 21, bar_.cell_rect(2).top() + 6, 14, 14);
    for (int badge : {0, -3}) {
        bar_.setBadge("git", badge);
        EXPECT_EQ(count_near(paint(), disc, tokens().accent, 2), 0) << badge;
    }
    bar_.setBadge("nothing", 5);
    bar_.setBadge("git", 1234);
    EXPECT_EQ(bar_.items()[2].badge, 1234);
    const QImage image = paint();
    // The disc, partly covered by the digits, which are not shortened and
    // spill over its sides in `accentText`.
    EXPECT_GT(count_near(image, disc, tokens().accent, 2), 40);
    const QRect left_of_disc(disc.left() - 8, disc.top(), 8, disc.height());
    EXPECT_GT(count_near(image, left_of_disc, tokens().accentText, 60), 0);
}

TEST_F(ActivityBarTest, SizesFollowTheTheme) {
    EXPECT_EQ(bar_.width(), 48);
    EXPECT_EQ(bar_.minimumHeight(), 48 * 6 + 4);
    EXPECT_EQ(tokens().railIcon, 21);

    ThemeManager::instance().setDirection(ThemeDirection::Graphite);
    EXPECT_EQ(bar_.width(), 44);
    EXPECT_EQ(bar_.minimumHeight(), 44 * 6 + 4);
    EXPECT_EQ(bar_.sizeHint(), QSize(44, 200));
    EXPECT_EQ(tokens().railIcon, 19);
    EXPECT_EQ(bar_.cell_rect(1), QRect(0, 48, 44, 44));
    const QImage image = paint();
    EXPECT_GT(count_near(image, icon_square(0), tokens().text, 40), 5);

    ThemeManager::instance().setDirection(ThemeDirection::Slate);
    EXPECT_EQ(bar_.width(), 48);
}

}  // namespace
}  // namespace zun_app
