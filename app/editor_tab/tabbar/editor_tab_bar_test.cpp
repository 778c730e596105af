// The tab strip's sizes, presses and picture.
#include "app/editor_tab/tabbar/editor_tab_bar.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/settings_themes/widgets/file_type_marks.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "qt_printers.h"

namespace {

using zun_app::EditorTabBar;
using zun_app::ThemeDirection;
using zun_app::ThemeManager;
using zun_app::ThemeTokens;

const ThemeTokens& tokens() { return ThemeManager::instance().tokens(); }

// A tab as the main window keeps it: text with "*" while dirty, the path as
// tooltip and the dirty flag as data.
int add(EditorTabBar& bar, const QString& path, bool dirty) {
    const QString name = path.mid(path.lastIndexOf('/') + 1);
    const int i = bar.addTab(dirty ? name + '*' : name);
    bar.setTabToolTip(i, path);
    bar.setTabData(i, dirty);
    return i;
}

class EditorTabBarTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeManager::instance().setDirection(ThemeDirection::Slate); }
    void TearDown() override { ThemeManager::instance().setDirection(ThemeDirection::Slate); }
};

TEST_F(EditorTabBarTest, TabsAreSixtyToTwoHundredPixelsWideAndTabHHigh) {
    EditorTabBar bar;
    const QFontMetrics m(bar.font());
    EXPECT_EQ(bar.sizeHint().height(), tokens().tabH) << "no tabs";
    struct Case {
        QString text;
        int width;
    };
    const Case cases[] = {
        {"", 60},
        {"*", 60},
        {"notes.txt", 57 + m.horizontalAdvance("notes.txt")},
        {"notes.txt*", 57 + m.horizontalAdvance("notes.txt")},
        {"a**", 57 + m.horizontalAdvance("a*")},  // only one star is the dirty mark
        {"Отчёт.md", 57 + m.horizontalAdvance("Отчёт.md")},
        {QString(300, 'w') + ".log", 200},
        {QString(80, QChar(0x4E2D)), 200},
    };
    for (const Case& c : cases) {
        const int i = bar.addTab(c.text);
        EXPECT_EQ(bar.tabRect(i).width(), c.width) << c.text.toStdString();
        EXPECT_EQ(bar.tabRect(i).height(), tokens().tabH);
    }
    ThemeManager::instance().setDirection(ThemeDirection::Graphite);
    EditorTabBar empty;
    EXPECT_EQ(empty.sizeHint().height(), tokens().tabH);
    EXPECT_NE(tokens().tabH, 36) << "the other theme has its own height";
}

TEST_F(EditorTabBarTest, OnlyTheCurrentTabsCrossCloses) {
    EditorTabBar bar;
    bar.resize(800, tokens().tabH);
    add(bar, "/w/a.cpp", false);
    add(bar, "/w/b.md", true);
    add(bar, "/w/c.txt", false);
    bar.setCurrentIndex(0);
    QSignalSpy closes(&bar, &EditorTabBar::tabCloseRequested);

    // A click where a non-current tab's cross would be selects it, closes nothing.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.closeRect(1).center());
    EXPECT_EQ(bar.currentIndex(), 1);
    EXPECT_EQ(closes.count(), 0);
    // Elsewhere on the current tab: nothing.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).topLeft() + QPoint(20, 10));
    EXPECT_EQ(closes.count(), 0);
    // A right click on the cross: nothing.
    QTest::mouseClick(&bar, Qt::RightButton, {}, bar.closeRect(1).center());
    EXPECT_EQ(closes.count(), 0);
    // The current tab's cross: closes that tab.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.closeRect(1).center());
    ASSERT_EQ(closes.count(), 1);
    EXPECT_EQ(closes.at(0).at(0).toInt(), 1);

    const QRect r = bar.tabRect(2), close = bar.closeRect(2);
    EXPECT_EQ(close.size(), QSize(14, 14));
    EXPECT_EQ(close.right(), r.right() - 13);
}

TEST_F(EditorTabBarTest, ADoubleClickOnFreeSpaceAsksForANewTab) {
    EditorTabBar bar;
    bar.resize(800, tokens().tabH);
    add(bar, "/w/a.cpp", false);
    QSignalSpy requests(&bar, &EditorTabBar::newTabRequested);
    QSignalSpy tab_double(&bar, &QTabBar::tabBarDoubleClicked);
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, bar.tabRect(0).center());
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(tab_double.count(), 1);
    QTest::mouseDClick(&bar, Qt::RightButton, {}, QPoint(700, 10));
    EXPECT_EQ(requests.count(), 0);
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(700, 10));
    EXPECT_EQ(requests.count(), 1);
}

// Pixels of `close` in the title colour: the dirty dot has some, the cross
// (a dimmed colour) has none.
int dot_pixels(const QImage& image, const QRect& close, const QColor& color) {
    return zun_test::count_near(image, close, color, 12);
}

// Pixels of `close` off the background (its first columns left out, where an
// exactly fitting title may reach).
int cross_pixels(const QImage& image, const QRect& close, const QColor& background) {
    const QRect inner = close.adjusted(3, 0, 0, 0);
    return inner.width() * inner.height() - zun_test::count_near(image, inner, background, 3);
}

TEST_F(EditorTabBarTest, DirtyTabsShowADotThatTheCurrentTabsHoverTurnsIntoTheCross) {
    EditorTabBar bar;
    bar.resize(800, tokens().tabH);
    add(bar, "/w/a.cpp", false);
    add(bar, "/w/notes.txt", true);
    add(bar, "/w/c.h", true);
    bar.setCurrentIndex(1);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    QImage image = zun_test::grab_image(bar);
    EXPECT_GT(dot_pixels(image, bar.closeRect(1), tokens().text), 4) << "current and dirty: the dot";
    EXPECT_GT(dot_pixels(image, bar.closeRect(2), tokens().textDim), 4) << "other and dirty: a dim dot";
    EXPECT_EQ(cross_pixels(image, bar.closeRect(0), tokens().chrome), 0) << "other and clean: nothing";

    QTest::mouseMove(&bar, bar.closeRect(1).center());
    image = zun_test::grab_image(bar);
    EXPECT_EQ(dot_pixels(image, bar.closeRect(1), tokens().text), 0);
    EXPECT_GT(cross_pixels(image, bar.closeRect(1), tokens().bg), 4) << "hovered: the cross";

    QTest::mouseMove(&bar, QPoint(700, 5));
    image = zun_test::grab_image(bar);
    EXPECT_GT(dot_pixels(image, bar.closeRect(1), tokens().text), 4) << "the dot again";

    bar.setCurrentIndex(0);
    image = zun_test::grab_image(bar);
    EXPECT_GT(cross_pixels(image, bar.closeRect(0), tokens().bg), 4) << "current and clean: the cross";
}

TEST_F(EditorTabBarTest, TheMarkFollowsThePathsExtension) {
    EditorTabBar bar;
    bar.resize(800, tokens().tabH);
    add(bar, "/w/my.notes/README", false);      // a dot in the folder only: no extension
    add(bar, "/w/data.CSV*", true);             // upper case, trailing stars ignored
    add(bar, "/w/demo/.zun/.zunproject", false);
    bar.setCurrentIndex(0);
    const QImage image = zun_test::grab_image(bar);
    const auto mark_area = [&](int i) {
        const QRect r = bar.tabRect(i);
        return QRect(r.left() + 12, r.top() + 4, 12, r.height() - 8);
    };
    const auto colour = [&](const char* ext) { return zun_app::file_dot_color(ext, ThemeManager::instance().mode(), tokens()); };
    EXPECT_GT(zun_test::count_near(image, mark_area(0), colour("txt"), 40), 0);
    EXPECT_GT(zun_test::count_near(image, mark_area(1), colour("csv"), 40), 0);
    EXPECT_GT(zun_test::count_near(image, mark_area(2), tokens().projectMark, 40), 0) << "the cube";
}

TEST_F(EditorTabBarTest, TheAccentBarSitsOnTopOnlyWithTheMacChrome) {
    for (const ThemeDirection direction : {ThemeDirection::Slate, ThemeDirection::Graphite}) {
        ThemeManager::instance().setDirection(direction);
        EditorTabBar bar;
        add(bar, "/w/a.rs", false);
        bar.resize(400, tokens().tabH);
        const QImage image = zun_test::grab_image(bar);
        const QRect r = bar.tabRect(0);
        const bool mac = tokens().chromeKind == "mac";
        const QColor accent = tokens().accent;
        const int top = zun_test::count_near(image, QRect(r.left(), r.top(), r.width() - 1, 2), accent);
        const int bottom = zun_test::count_near(image, QRect(r.left(), r.bottom() - 1, r.width() - 1, 2), accent);
        EXPECT_EQ(top, mac ? 2 * (r.width() - 1) : 0) << tokens().chromeKind.toStdString();
        EXPECT_EQ(bottom, mac ? 0 : 2 * (r.width() - 1)) << tokens().chromeKind.toStdString();
    }
}

}  // namespace
