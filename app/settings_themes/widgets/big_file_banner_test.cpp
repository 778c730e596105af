// The big-file bar: its texts, geometry, clicks, keys and cursor, its
// showing and hiding, and what it paints.
#include "app/settings_themes/widgets/big_file_banner.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

void send_mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class BigFileBannerTest : public ::testing::Test {
protected:
    BigFileBannerTest() : banner(new BigFileBanner(&host)) {
        host.resize(700, 60);
        banner->setGeometry(0, 0, 600, 30);
    }

    int link_width() const {
        QFont font = banner->font();
        font.setPixelSize(12);
        return QFontMetrics(font).horizontalAdvance("Learn more");
    }

    zun_test::TempSettingsProfile profile;
    zun_test::SolidHost host{QColor(0, 0, 0)};
    BigFileBanner* banner;
};

TEST_F(BigFileBannerTest, FormatsTheMessageAndTheTooltip) {
    EXPECT_TRUE(banner->isHidden());
    banner->setInfo("huge.log", "5.2 GB", "LargeText", {"Syntax highlighting", "Minimap"});
    EXPECT_EQ(banner->message(),
              "huge.log is 5.2 GB — opened in LargeText mode via mmap. Syntax highlighting, Minimap are paused for "
              "responsiveness.");
    EXPECT_EQ(banner->toolTip(),
              "Large files are memory-mapped and some expensive features are paused to keep editing responsive. "
              "They resume automatically for smaller files.");
    EXPECT_FALSE(banner->isHidden());

    banner->setInfo("This file", "2 TB", "HugeSlice", {});
    EXPECT_EQ(banner->message(),
              "This file is 2 TB — opened in HugeSlice mode via mmap. some features are paused for responsiveness.");
    // Names are taken as they are, "%" sequences included.
    banner->setInfo("%2 <b>x</b>.csv", "1 GB", "LargeText", {"Folding"});
    EXPECT_EQ(banner->message(),
              "%2 <b>x</b>.csv is 1 GB — opened in LargeText mode via mmap. Folding are paused for responsiveness.");
}

TEST_F(BigFileBannerTest, ClearDismissAndTheCloseBoxHideIt) {
    QSignalSpy dismissed(banner, &BigFileBanner::dismissedByUser);
    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    banner->clear();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(banner->message().isEmpty());
    EXPECT_EQ(dismissed.count(), 0);

    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    banner->dismiss();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(dismissed.count(), 1);

    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    send_mouse(*banner, QEvent::MouseButtonPress, banner->close_rect().center(), Qt::LeftButton);
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(dismissed.count(), 2);
    // The owner may show it again.
    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    EXPECT_FALSE(banner->isHidden());
}

TEST_F(BigFileBannerTest, SizeHintIsTheLineHeightPlus16) {
    QFont font = banner->font();
    font.setPixelSize(12);
    EXPECT_EQ(banner->sizeHint(), QSize(0, QFontMetrics(font).height() + 16));
}

TEST_F(BigFileBannerTest, GeometryOfTheCloseBoxAndTheLink) {
    const int link = link_width();
    banner->resize(600, 30);
    EXPECT_EQ(banner->close_rect(), QRect(572, 8, 14, 14));
    EXPECT_EQ(banner->link_rect(), QRect(600 - 38 - link, 0, link, 30));

    banner->resize(600, 13);  // (13 - 14) / 2 rounds toward zero
    EXPECT_EQ(banner->close_rect(), QRect(572, 0, 14, 14));

    struct Width {
        int w;
        QRect link;
    };
    for (const Width& row : {Width{78, QRect()}, Width{40, QRect()}, Width{79, QRect(40, 0, 1, 30)},
                             Width{78 + link, QRect(40, 0, link, 30)}, Width{79 + link, QRect(41, 0, link, 30)}}) {
        banner->resize(row.w, 30);
        EXPECT_EQ(banner->link_rect(), row.link) << "width " << row.w;
    }
}

// At every window width from 800 px the link shows whole, and a message too
// long for the bar is cut after a whole word.
TEST_F(BigFileBannerTest, LongMessagesLoseWholeWordsAndTheLinkStaysWhole) {
    const struct {
        const char* name;
        QStringList paused;
    } infos[] = {
        {"очень-длинное-имя-файла-журнала-сервера.log",
         {"Подсветка синтаксиса", "Свёртка", "Перенос строк", "Поиск во всех файлах"}},
        {"日志文件.log", {"语法高亮", "代码折叠", "自动换行", "全文搜索", "拼写检查", "括号匹配"}},
        {"a-rather-long-file-name.log", {"Syntax highlighting", "Folding", "Word wrap", "Word occurrences"}},
    };
    for (const auto& info : infos) {
        banner->setInfo(QString::fromUtf8(info.name), "1.0 GB", "LargeText", info.paused);
        const QString message = banner->message();
        for (int w = 800; w <= 1600; w += 37) {
            banner->resize(w, 30);
            EXPECT_EQ(banner->shown_link(), QStringLiteral("Learn more")) << "width " << w;
            const QString shown = banner->shown_message();
            if (shown == message) continue;
            ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
            const QString head = shown.chopped(1);
            ASSERT_TRUE(message.startsWith(head)) << shown.toStdString();
            // The next character of the message does not continue the word.
            const QChar next = message.at(head.size());
            EXPECT_FALSE(next.isLetterOrNumber() && head.back().isLetterOrNumber() &&
                         next.script() != QChar::Script_Han)
                << "cut inside a word at width " << w << ": " << shown.toStdString();
        }
    }
}

TEST_F(BigFileBannerTest, ClicksOnTheLinkTheCloseBoxAndElsewhere) {
    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    QSignalSpy learn(banner, &BigFileBanner::learnMoreRequested);
    QSignalSpy dismissed(banner, &BigFileBanner::dismissedByUser);
    const QRect link = banner->link_rect();
    const QRect close = banner->close_rect();

    send_mouse(*banner, QEvent::MouseButtonPress, link.center(), Qt::RightButton);
    send_mouse(*banner, QEvent::MouseButtonPress, close.center(), Qt::RightButton);
    send_mouse(*banner, QEvent::MouseButtonPress, QPointF(200, 15), Qt::LeftButton);
    send_mouse(*banner, QEvent::MouseButtonPress, QPointF(close.left() - 0.6, 15), Qt::LeftButton);
    EXPECT_EQ(learn.count(), 0);
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_FALSE(banner->isHidden());

    send_mouse(*banner, QEvent::MouseButtonPress, QPointF(link.left(), 2), Qt::LeftButton);
    send_mouse(*banner, QEvent::MouseButtonPress, QPointF(link.right() + 0.4, 28), Qt::LeftButton);
    EXPECT_EQ(learn.count(), 2);
    send_mouse(*banner, QEvent::MouseButtonPress, QPointF(close.left() - 0.5, close.top()), Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(learn.count(), 2);
}

TEST_F(BigFileBannerTest, ANarrowBarHasNoLinkToClick) {
    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    banner->resize(78, 30);
    QSignalSpy learn(banner, &BigFileBanner::learnMoreRequested);
    for (int x = 0; x < 50; ++x) send_mouse(*banner, QEvent::MouseButtonPress, QPointF(x, 15), Qt::LeftButton);
    EXPECT_EQ(learn.count(), 0);
}

TEST_F(BigFileBannerTest, ReturnEnterAndSpaceAskForHelp) {
    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    EXPECT_EQ(banner->focusPolicy(), Qt::TabFocus);
    QSignalSpy learn(banner, &BigFileBanner::learnMoreRequested);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(banner, key);
    EXPECT_EQ(learn.count(), 3);
    QTest::keyClick(banner, Qt::Key_A);
    QTest::keyClick(banner, Qt::Key_Escape);
    EXPECT_EQ(learn.count(), 3);
}

TEST_F(BigFileBannerTest, ThePointingHandShowsOverTheLinkOnly) {
    banner->setInfo("a.txt", "8 MB", "LargeText", {});
    EXPECT_TRUE(banner->hasMouseTracking());
    const QRect link = banner->link_rect();
    send_mouse(*banner, QEvent::MouseMove, link.center(), Qt::NoButton);
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
    send_mouse(*banner, QEvent::MouseMove, banner->close_rect().center(), Qt::NoButton);
    EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
    send_mouse(*banner, QEvent::MouseMove, QPointF(link.left(), 0), Qt::NoButton);
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
    send_mouse(*banner, QEvent::MouseMove, QPointF(100, 15), Qt::NoButton);
    EXPECT_EQ(banner->cursor().shape(), Qt::ArrowCursor);
}

// ---- Painting

class BigFileBannerPaintTest : public BigFileBannerTest {
protected:
    BigFileBannerPaintTest() {
        banner->setInfo("a-rather-long-file-name.log", "12 GB", "HugeSlice", {"Syntax highlighting"});
        host.show();
    }
    int ink(const QColor& color, int tolerance = 24) {
        return zun_test::count_near(zun_test::grab_image(host), banner->geometry(), color, tolerance);
    }
};

TEST_F(BigFileBannerPaintTest, WashTriangleAndBottomLine) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QImage image = zun_test::grab_image(host);
    QColor wash = t.warn;
    wash.setAlphaF(0.10);
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(5, 3), zun_test::blend(wash, host.color())));
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(300, 3), zun_test::blend(wash, host.color())));
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(18, 15 + 5), t.warn, 8));  // inside the triangle
    // Nothing is painted below the bar.
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(5, 40), host.color(), 0));
}

TEST_F(BigFileBannerPaintTest, TheLinkAndTheMessageNeedRoom) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    EXPECT_GT(ink(t.accent), 0);
    EXPECT_GT(ink(t.text), 0);

    banner->resize(79 + link_width() / 2, 30);  // link from x 40, elided; no room for the message
    EXPECT_EQ(banner->link_rect().left(), 40);
    EXPECT_GT(ink(t.accent), 0);
    EXPECT_EQ(ink(t.text), 0);

    banner->resize(78, 30);  // no link either; the icon and the close cross stay
    EXPECT_EQ(ink(t.accent), 0);
    EXPECT_EQ(ink(t.text), 0);
    EXPECT_GT(ink(t.warn, 8), 0);
    EXPECT_GT(ink(t.textDim, 24), 0);
}

TEST_F(BigFileBannerPaintTest, AThemeSwitchRepaintsWithoutTheOwner) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    int paints = 0;
    struct Counter : QObject {
        int* paints;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++*paints;
            return false;
        }
    } counter;
    counter.paints = &paints;
    banner->installEventFilter(&counter);

    ThemeManager& manager = ThemeManager::instance();
    manager.setScheme(manager.schemeId() == "dark" ? "light" : "dark");
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0);
    QColor wash = manager.tokens().warn;
    wash.setAlphaF(0.10);
    EXPECT_TRUE(zun_test::near_color(zun_test::grab_image(host).pixelColor(5, 3), zun_test::blend(wash, host.color())));
    banner->removeEventFilter(&counter);
}

}  // namespace
}  // namespace zun_app
