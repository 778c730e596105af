// The status bar's segments, size, presses, tooltips and picture.
#include "app/editor_tab/status/editor_status_bar.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <functional>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "qt_printers.h"

namespace {

using zun_app::EditorStatusBar;
using zun_app::ThemeManager;
using zun_app::ThemeTokens;

const ThemeTokens& tokens() { return ThemeManager::instance().tokens(); }

void fill_all(EditorStatusBar& bar) {
    bar.setReadOnly(true, QStringLiteral("Opened from an archive"));
    bar.setLargeText(true, QStringLiteral("HugeSlice"));
    bar.setBranch(QStringLiteral("функция/ветка"));
    bar.setLineCol(12, 7);
    bar.setWords(3);
    bar.setPageInfo(2, 9);
    bar.setImageInfo(QSize(640, 480), QSize(320, 240));
    bar.setEncoding(QStringLiteral("UTF-8"));
    bar.setEol(QStringLiteral("CRLF"));
    bar.setFormat(QStringLiteral("TEXT"));
}

TEST(EditorStatusBar, SegmentsFollowTheSettersInTheirFixedOrder) {
    struct Case {
        const char* what;
        std::function<void(EditorStatusBar&)> set;
        QStringList texts;
    };
    const Case cases[] = {
        {"nothing", [](EditorStatusBar&) {}, {}},
        {"every segment", fill_all,
         {"read-only", "HugeSlice", "функция/ветка", "Ln 12, Col 7", "3 words", "Page 2 / 9", "640 × 480 → 320 × 240",
          "UTF-8", "CRLF", "TEXT"}},
        {"size mode without a label", [](EditorStatusBar& b) { b.setLargeText(true, QString()); }, {"LargeText"}},
        {"size mode off", [](EditorStatusBar& b) { b.setLargeText(false, QStringLiteral("HugeSlice")); }, {}},
        {"read-only without a reason", [](EditorStatusBar& b) { b.setReadOnly(true, QString()); }, {"read-only"}},
        {"equal image sizes", [](EditorStatusBar& b) { b.setImageInfo(QSize(64, 48), QSize(64, 48)); }, {"64 × 48"}},
        {"an empty branch hides it",
         [](EditorStatusBar& b) {
             b.setBranch(QStringLiteral("main"));
             b.setBranch(QString());
         },
         {}},
        {"cleared segments",
         [](EditorStatusBar& b) {
             fill_all(b);
             b.clearLineCol();
             b.clearWords();
             b.clearPageInfo();
             b.clearImageInfo();
             b.clearBranch();
             b.setEol(QString());
         },
         {"read-only", "HugeSlice", "UTF-8", "TEXT"}},
        {"right-to-left and wide texts stay as given",
         [](EditorStatusBar& b) {
             b.setEncoding(QStringLiteral("windows-1251"));
             b.setFormat(QStringLiteral("عربي"));
             b.setBranch(QStringLiteral("功能😀"));
         },
         {"功能😀", "windows-1251", "عربي"}},
    };
    for (const Case& c : cases) {
        EditorStatusBar bar;
        c.set(bar);
        EXPECT_EQ(bar.segmentTexts(), c.texts) << c.what;
    }
}

TEST(EditorStatusBar, SizeIsTheSumOfTheSegmentsAndClearEmptiesIt) {
    EditorStatusBar bar;
    const QFontMetrics m(bar.font());
    bar.setEol(QStringLiteral("LF"));
    EXPECT_EQ(bar.sizeHint(), QSize(m.horizontalAdvance("LF") + 18, tokens().statusH));
    bar.setFormat(QStringLiteral("TEXT"));  // with a dot
    bar.setReadOnly(true, QString());       // with a lock
    bar.setBranch(QStringLiteral("main"));  // with an icon
    EXPECT_EQ(bar.sizeHint().width(), m.horizontalAdvance("LF") + 18 + m.horizontalAdvance("TEXT") + 29 +
                                          m.horizontalAdvance("read-only") + 34 + m.horizontalAdvance("main") + 36);

    fill_all(bar);
    bar.setEncodingInteractive(true);
    bar.clear();
    EXPECT_EQ(bar.sizeHint(), QSize(0, tokens().statusH));
    EXPECT_TRUE(bar.segmentTexts().isEmpty());
    EXPECT_TRUE(bar.toolTip().isEmpty());

    // Only the background and the top line are painted.
    bar.resize(300, tokens().statusH);
    const QImage image = zun_test::grab_image(bar);
    EXPECT_EQ(zun_test::count_near(image, QRect(0, 0, 300, 1), zun_test::blend(tokens().border, tokens().chrome)), 300);
    EXPECT_EQ(zun_test::count_near(image, QRect(0, 1, 300, tokens().statusH - 1), tokens().chrome),
              300 * (tokens().statusH - 1));
}

TEST(EditorStatusBar, OnlyALeftPressInTheInteractiveEncodingSegmentReports) {
    EditorStatusBar bar;
    fill_all(bar);
    bar.resize(bar.sizeHint());
    QSignalSpy clicks(&bar, &EditorStatusBar::encodingClicked);
    const QRect encoding = bar.encodingSegmentRect();
    ASSERT_TRUE(encoding.isValid());
    const QPoint inside = encoding.center();
    const QPoint outside = encoding.topLeft() - QPoint(3, -2);

    QTest::mousePress(&bar, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks.count(), 0) << "not interactive yet";
    bar.setEncodingInteractive(true);
    QTest::mousePress(&bar, Qt::RightButton, {}, inside);
    QTest::mousePress(&bar, Qt::LeftButton, {}, outside);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mousePress(&bar, Qt::LeftButton, {}, inside);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toPoint(), bar.mapToGlobal(inside));

    bar.clear();
    bar.setEncoding(QStringLiteral("UTF-8"));
    bar.resize(bar.sizeHint());
    QTest::mousePress(&bar, Qt::LeftButton, {}, bar.encodingSegmentRect().center());
    EXPECT_EQ(clicks.count(), 1) << "clear turned the interactive encoding off";
    bar.setEncoding(QString());
    EXPECT_TRUE(bar.encodingSegmentRect().isNull());
}

TEST(EditorStatusBar, TheEncodingTooltipWinsOverTheReadOnlyReason) {
    EditorStatusBar bar;
    fill_all(bar);
    bar.resize(bar.sizeHint());
    bar.show();
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Opened from an archive"));
    bar.setEncodingInteractive(true);
    const QRect encoding = bar.encodingSegmentRect();
    QHelpEvent over(QEvent::ToolTip, encoding.center(), bar.mapToGlobal(encoding.center()));
    EXPECT_TRUE(QApplication::sendEvent(&bar, &over));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Encoding: UTF-8. Click to change."));
    QToolTip::hideText();

    bar.setReadOnly(true, QString());
    EXPECT_TRUE(bar.toolTip().isEmpty()) << "no reason, no tooltip";
    bar.setReadOnly(false, QStringLiteral("ignored while off"));
    EXPECT_TRUE(bar.toolTip().isEmpty());
}

TEST(EditorStatusBar, ANarrowBarLosesTheLeadingSegmentsFirst) {
    EditorStatusBar bar;
    bar.setReadOnly(true, QString());
    bar.setEncoding(QStringLiteral("UTF-8"));
    bar.setFormat(QStringLiteral("TEXT"));
    const QFontMetrics m(bar.font());
    const int read_only = m.horizontalAdvance("read-only") + 34;
    const int h = tokens().statusH;

    bar.resize(bar.sizeHint());
    QImage image = zun_test::grab_image(bar);
    EXPECT_GT(zun_test::count_near(image, QRect(0, 0, read_only, h), tokens().warn, 40), 0) << "the padlock shows";

    // Narrower by the read-only segment: it is gone, the rest stays right-aligned.
    bar.resize(bar.sizeHint().width() - read_only, h);
    image = zun_test::grab_image(bar);
    EXPECT_EQ(zun_test::count_near(image, image.rect(), tokens().warn, 40), 0);
    EXPECT_EQ(bar.encodingSegmentRect().left(), 0);
    const int format_left = bar.width() - (m.horizontalAdvance("TEXT") + 29);
    EXPECT_GT(zun_test::count_near(image, QRect(format_left + 9, h / 2 - 3, 6, 6), tokens().accent, 40), 10)
        << "the format dot ends the bar";

    // Narrower still: the encoding slides off the left edge next.
    bar.resize(format_left, h);
    EXPECT_LT(bar.encodingSegmentRect().left(), 0);
    EXPECT_EQ(bar.encodingSegmentRect().right(), bar.width() - (m.horizontalAdvance("TEXT") + 29) - 1);
}

TEST(EditorStatusBar, TheSizeModeSegmentIsTintedWithTheWarningColour) {
    EditorStatusBar bar;
    bar.setLargeText(true, QString());
    bar.resize(bar.sizeHint());
    const QImage image = zun_test::grab_image(bar);
    const QColor tint = zun_test::blend(QColor(tokens().warn.red(), tokens().warn.green(), tokens().warn.blue(), 26),
                                        tokens().chrome);
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(bar.width() - 2, bar.height() - 2), tint, 3));
    EXPECT_GT(zun_test::count_near(image, QRect(9, bar.height() / 2 - 3, 6, 6), tokens().warn, 40), 10) << "the dot";
}

}  // namespace
