#include "app/settings_themes/widgets/recent_menu_item.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

const ThemeTokens& tokens() { return ThemeManager::instance().tokens(); }

int count_near(const QImage& image, const QRect& rect, const QColor& colour, int tolerance) {
    int n = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                         std::abs(c.blue() - colour.blue()) <= tolerance
                     ? 1
                     : 0;
        }
    }
    return n;
}

class RecentMenuItemTest : public testing::Test {
protected:
    static void SetUpTestSuite() { FontManager::instance().registerUserFonts(); }
    void SetUp() override {
        ThemeManager::instance().setDirection(ThemeDirection::Slate);
        ThemeManager::instance().setMode(ThemeMode::Dark);
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { ThemeManager::instance().setDirection(ThemeDirection::Slate); }

    QString make_file(const QString& relative) {
        const QString path = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // Paints the row alone (no window background) on black.
    static QImage paint(RecentMenuItem& row, int width) {
        row.resize(width, row.height());
        QImage image(row.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    static void send_mouse(RecentMenuItem& row, QEvent::Type type, const QPoint& point,
                           Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(type, QPointF(point), row.mapToGlobal(QPointF(point)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(&row, &event);
    }

    QTemporaryDir dir_;
};

TEST_F(RecentMenuItemTest, FieldsComeFromThePath) {
    const QString path = make_file("sub/notes.md");
    RecentMenuItem row(path, 0, false);
    EXPECT_EQ(row.title(), "notes.md");
    EXPECT_EQ(row.suffix(), "md");
    EXPECT_EQ(row.folder(), QDir::toNativeSeparators(dir_.filePath("sub")));
    EXPECT_FALSE(row.missing());
    EXPECT_EQ(row.toolTip(), path);
    EXPECT_EQ(row.height(), 30);
    EXPECT_EQ(row.second_text(), row.folder());
    EXPECT_TRUE(row.hasMouseTracking());

    row.show_project("My Project", dir_.path() + "/proj");
    EXPECT_EQ(row.title(), "My Project");
    EXPECT_EQ(row.folder(), QDir::toNativeSeparators(dir_.path() + "/proj"));

    // The width asks for the name and the folder, up to 320, plus 80.
    const int name = QFontMetrics(row.font()).horizontalAdvance("My Project");
    EXPECT_EQ(row.sizeHint().height(), 30);
    EXPECT_GT(row.sizeHint().width(), name + 80 + 20);
    EXPECT_LT(row.sizeHint().width(), 400);
    row.show_project("My Project", dir_.path() + QString("/deeper").repeated(30));
    EXPECT_EQ(row.sizeHint().width(), 400);
}

TEST_F(RecentMenuItemTest, MarkupInANameIsShownAsWritten) {
    const QString path = make_file("<b>bold<br>.txt");
    RecentMenuItem row(path, 0, false);
    EXPECT_EQ(row.title(), "<b>bold<br>.txt");
    EXPECT_TRUE(row.toolTip().contains("&lt;b&gt;bold&lt;br&gt;")) << row.toolTip().toStdString();
    QLabel* head = make_group_head("<i>plug-in</i> themes");
    EXPECT_EQ(head->textFormat(), Qt::PlainText);
    delete head;
}

TEST_F(RecentMenuItemTest, DenseThemesMakeLowerRows) {
    ThemeManager::instance().setDirection(ThemeDirection::Graphite);
    ASSERT_EQ(tokens().density, "dense");
    RecentMenuItem row(make_file("a.txt"), 0, false);
    EXPECT_EQ(row.height(), 26);
    EXPECT_EQ(row.sizeHint().height(), 26);
}

TEST_F(RecentMenuItemTest, DigitsOnTheFirstNineRowsOnly) {
    const QString path = make_file("a.txt");
    const QRect digit_box(8, 0, 14, 30);
    for (int index : {0, 8, 9, 12}) {
        SCOPED_TRACE(index);
        RecentMenuItem row(path, index, false);
        const QImage image = paint(row, 300);
        const int ink = count_near(image, digit_box, tokens().textFaint, 50);
        if (index < 9)
            EXPECT_GT(ink, 5);
        else
            EXPECT_EQ(ink, 0);
    }

    // Hovered: the digit turns to `accent` over the hover background.
    RecentMenuItem row(path, 2, false);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovered());
    const QImage hovered = paint(row, 300);
    const QColor dim = tokens().accentDim;
    const QColor on_black(dim.red() * dim.alpha() / 255, dim.green() * dim.alpha() / 255,
                          dim.blue() * dim.alpha() / 255);
    EXPECT_GT(count_near(hovered, QRect(150, 10, 10, 10), on_black, 3), 90);
    EXPECT_GT(count_near(hovered, digit_box, tokens().accent, 60), 5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.hovered());
}

TEST_F(RecentMenuItemTest, AMissingFileShowsTheWarningAndTheNotice) {
    RecentMenuItem row(dir_.filePath("gone.csv"), 0, false);
    EXPECT_TRUE(row.missing());
    EXPECT_EQ(row.second_text(), "Missing on disk");
    EXPECT_EQ(row.folder_text(400), "Missing on disk");  // never elided
    const QImage image = paint(row, 400);
    // The sign's thin strokes blend with the black: look for the amber hue.
    int amber = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 31; x <= 42; ++x) {
            const QColor c = image.pixelColor(x, y);
            amber += c.red() > c.blue() + 60 && c.green() > c.blue() + 30 ? 1 : 0;
        }
    }
    EXPECT_GT(amber, 5);
    // The name in `textDim`, struck out: one row of it runs the name's width.
    const int n = QFontMetrics([&] {
                      QFont f = row.font();
                      f.setPixelSize(13);
                      return f;
                  }())
                      .horizontalAdvance(row.title());
    int longest = 0;
    for (int y = 5; y < 25; ++y)
        longest = std::max(longest, count_near(image, QRect(52, y, n, 1), tokens().textDim, 30));
    EXPECT_GE(longest, n - 3);
    EXPECT_EQ(count_near(image, QRect(52, 0, n, 30), tokens().text, 10), 0);

    // A file that exists draws its mark there instead, in its group colour.
    RecentMenuItem present(make_file("data.csv"), 0, false);
    const QImage mark = paint(present, 400);
    EXPECT_EQ(count_near(mark, QRect(31, 0, 12, 30), tokens().warn, 20), 0);
    EXPECT_GT(count_near(mark, QRect(29, 0, 16, 30), QColor("#82c489"), 40), 5);
}

TEST_F(RecentMenuItemTest, FoldersElideByAmbiguityAndNeedRoom) {
    const QString path = make_file("a-long-folder-name/with-more-inside/and-more/notes.txt");
    const QString folder = QFileInfo(path).absolutePath();
    RecentMenuItem unique(path, 0, false);
    RecentMenuItem twin(path, 0, true);

    const QString middle = unique.folder_text(250);
    const QString left = twin.folder_text(250);
    ASSERT_TRUE(middle.contains(QChar(0x2026)));
    ASSERT_TRUE(left.startsWith(QChar(0x2026)));
    EXPECT_TRUE(left.endsWith("and-more"));  // keeps the end
    EXPECT_TRUE(middle.startsWith(folder.left(3)));
    EXPECT_TRUE(middle.endsWith("more"));
    EXPECT_FALSE(middle.startsWith(QChar(0x2026)));
    // Wide enough: the whole folder.
    EXPECT_EQ(unique.folder_text(4000), folder);

    // Width minus the name's advance below 81: no folder at all.
    QFont name_font = unique.font();
    name_font.setPixelSize(13);
    const int n = QFontMetrics(name_font).horizontalAdvance(unique.title());
    EXPECT_TRUE(unique.folder_text(n + 80).isEmpty());
    EXPECT_FALSE(unique.folder_text(n + 100).isEmpty());
    RecentMenuItem gone(dir_.filePath("notes.txt"), 0, false);  // the same name, missing
    EXPECT_TRUE(gone.folder_text(n + 80).isEmpty());
    EXPECT_EQ(gone.folder_text(n + 81), "Missing on disk");
    const QImage narrow = paint(unique, n + 80);
    EXPECT_EQ(count_near(narrow, QRect(n + 55, 0, 25, 30), tokens().textFaint, 40), 0);
    // With room, the folder ends 10 pixels before the row's right edge.
    const QImage wide = paint(unique, 600);
    EXPECT_GT(count_near(wide, QRect(560, 0, 30, 30), tokens().textFaint, 60), 3);
    EXPECT_EQ(count_near(wide, QRect(591, 0, 9, 30), tokens().textFaint, 60), 0);
}

TEST_F(RecentMenuItemTest, ReleaseInsideTriggersOnce) {
    RecentMenuItem row(make_file("a.txt"), 0, false);
    row.resize(300, row.height());
    QSignalSpy triggered(&row, &RecentMenuItem::triggered);
    send_mouse(row, QEvent::MouseButtonPress, QPoint(20, 10));
    send_mouse(row, QEvent::MouseButtonRelease, QPoint(20, 10));
    EXPECT_EQ(triggered.count(), 1);
    // Any button.
    send_mouse(row, QEvent::MouseButtonRelease, QPoint(299, 29), Qt::MiddleButton);
    EXPECT_EQ(triggered.count(), 2);
    // Pressed inside, released after dragging away.
    send_mouse(row, QEvent::MouseButtonPress, QPoint(20, 10));
    send_mouse(row, QEvent::MouseButtonRelease, QPoint(20, 45));
    send_mouse(row, QEvent::MouseButtonRelease, QPoint(300, 10));
    EXPECT_EQ(triggered.count(), 2);
}

TEST(GroupHead, UpperCaseInTheDimTextColour) {
    std::unique_ptr<QLabel> head(make_group_head("Editor fonts"));
    EXPECT_EQ(head->parent(), nullptr);
    EXPECT_EQ(head->text(), "EDITOR FONTS");
    EXPECT_EQ(head->styleSheet(),
              QString("color:%1; font-size:11px; font-weight:600; letter-spacing:1px; padding-top:18px; "
                      "padding-bottom:6px;")
                  .arg(ThemeManager::instance().tokens().textDim.name()));
}

}  // namespace
}  // namespace zun_app
