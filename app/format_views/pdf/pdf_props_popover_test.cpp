#include "app/format_views/pdf/pdf_props_popover.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "qt_printers.h"

namespace zun_app {
namespace {

QStringList labels_of(const PdfPropsPopover& popover) {
    QStringList labels;
    for (const PdfPropsPopover::Row& row : popover.rows()) labels << (row.separator ? QStringLiteral("—") : row.label);
    return labels;
}

PdfDocProps full_props() {
    PdfDocProps props;
    props.title = QStringLiteral("Годовой отчёт 2024");
    props.author = QStringLiteral("山田 太郎");
    props.created = QStringLiteral("3/4/24 · Writer");
    props.modified = QStringLiteral("3/5/24");
    props.pages = QStringLiteral("12");
    props.page_size = QStringLiteral("210 × 297 mm");
    props.file_size = QStringLiteral("1.0 MB");
    props.pdf_version = QStringLiteral("1.7");
    props.engine = QStringLiteral("Qt PDF 6.4.2");
    props.text_layer = QStringLiteral("Yes");
    props.protection = QStringLiteral("None");
    return props;
}

TEST(PdfPropsPopoverTest, RowsComeInThreeGroupsWithSeparatorsOnlyBetweenGroupsWithContent) {
    PdfPropsPopover popover;
    struct Case {
        const char* name;
        PdfDocProps props;
        QStringList labels;
        int height;
    };
    PdfDocProps title_and_pages;
    title_and_pages.title = QStringLiteral("Report");
    title_and_pages.pages = QStringLiteral("30");
    PdfDocProps no_first_group;
    no_first_group.pages = QStringLiteral("3");
    no_first_group.engine = QStringLiteral("Qt PDF 6.4.2");
    PdfDocProps only_last;
    only_last.text_layer = QStringLiteral("No (scanned)");
    PdfDocProps first_and_last;
    first_and_last.author = QStringLiteral("A");
    first_and_last.protection = QStringLiteral("None");
    const Case cases[] = {
        {"empty", {}, {}, 38},
        {"title and pages", title_and_pages, {"Title", "—", "Pages"}, 30 + 22 + 11 + 22 + 8},
        {"first group empty", no_first_group, {"Pages", "—", "Engine"}, 30 + 22 + 11 + 22 + 8},
        {"only the last group", only_last, {"Text layer"}, 30 + 22 + 8},
        {"middle group empty", first_and_last, {"Author", "—", "Protection"}, 93},
        {"everything",
         full_props(),
         {"Title", "Author", "Created", "Modified", "—", "Pages", "Page size", "File size", "PDF version", "—",
          "Engine", "Text layer", "Protection"},
         30 + 11 * 22 + 2 * 11 + 8},
    };
    for (const Case& c : cases) {
        popover.set_props(c.props);
        EXPECT_EQ(labels_of(popover), c.labels) << c.name;
        EXPECT_EQ(popover.content_height(), c.height) << c.name;
        EXPECT_EQ(popover.height(), c.height) << c.name;
        EXPECT_EQ(popover.width(), 296) << c.name;
    }
    popover.set_props(full_props());
    for (const PdfPropsPopover::Row& row : popover.rows())
        EXPECT_EQ(row.accented, row.label == QStringLiteral("Engine")) << row.label.toStdString();
}

TEST(PdfPropsPopoverTest, RebuildChangesTheRowsButNotTheSize) {
    PdfPropsPopover popover;
    popover.rebuild(full_props());
    EXPECT_EQ(popover.rows().size(), 13);
    EXPECT_EQ(popover.height(), 38);
    EXPECT_EQ(popover.content_height(), 302);
}

class PdfPropsPopoverShownTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(400, 300);
        button_ = new QPushButton(QStringLiteral("Elsewhere"), &window_);
        button_->setGeometry(250, 200, 120, 40);
        popover_ = new PdfPropsPopover(&window_);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        PdfDocProps props;
        props.title = QStringLiteral("Report");
        popover_->set_props(props);
        popover_->move(window_.mapToGlobal(QPoint(10, 10)));
        popover_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popover_));
    }

    QWidget window_;
    QPushButton* button_ = nullptr;
    PdfPropsPopover* popover_ = nullptr;
};

TEST_F(PdfPropsPopoverShownTest, ShowsWithoutTakingActivation) {
    EXPECT_TRUE(popover_->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(popover_->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(popover_->windowFlags().testFlag(Qt::Tool));
}

TEST_F(PdfPropsPopoverShownTest, SettingPropertiesWhileShownResizesAtOnce) {
    EXPECT_EQ(popover_->height(), 30 + 22 + 8);
    popover_->set_props(full_props());
    EXPECT_EQ(popover_->height(), 302);
    EXPECT_TRUE(popover_->isVisible());
}

TEST_F(PdfPropsPopoverShownTest, APressOutsideClosesItAndStillReachesItsTarget) {
    QSignalSpy dismissed(popover_, &PdfPropsPopover::dismissed);
    QSignalSpy pressed(button_, &QPushButton::pressed);
    // A press inside changes nothing.
    QTest::mouseClick(popover_, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(popover_->isVisible());
    EXPECT_EQ(dismissed.count(), 0);

    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(popover_->isVisible());
    EXPECT_EQ(pressed.count(), 1);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(10, 10));

    // Hidden, it no longer watches the application.
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(PdfPropsPopoverShownTest, EscapeClosesItAndGoesNoFurther) {
    QSignalSpy dismissed(popover_, &PdfPropsPopover::dismissed);
    button_->setFocus();
    bool window_saw_escape = false;
    struct Watch : QObject {
        bool* seen;
        explicit Watch(bool* s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) *seen = true;
            return false;
        }
    } watch(&window_saw_escape);
    button_->installEventFilter(&watch);
    QTest::keyClick(button_, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(popover_->isVisible());
    EXPECT_FALSE(window_saw_escape);
}

// The value column starts at x 112; ink there that reaches far right shows
// that a title like <b>x</b> is drawn as its eight characters, not as a
// bold x.
TEST(PdfPropsPopoverPaintTest, TextsFromTheDocumentShowAsTheyStand) {
    zun_test::SolidHost host(QColor(0, 255, 0));
    host.resize(320, 120);
    PdfPropsPopover popover(&host);
    popover.setWindowFlags(Qt::Widget);  // painted into the host for the grab
    popover.move(0, 0);
    const auto ink_width = [&](const QString& title) {
        PdfDocProps props;
        props.title = title;
        popover.set_props(props);
        const QImage image = zun_test::grab_image(popover);
        const QColor text = ThemeManager::instance().tokens().text;
        const QColor panel = ThemeManager::instance().tokens().panel;
        int right = -1;
        for (int x = 112; x < 284; ++x)
            for (int y = 30; y < 52; ++y)
                if (!zun_test::near_color(image.pixelColor(x, y), panel, 24) &&
                    zun_test::near_color(image.pixelColor(x, y), text, 120))
                    right = std::max(right, x);
        return right - 112;
    };
    host.show();
    popover.show();
    const int literal = ink_width(QStringLiteral("<b>x</b>"));
    const int plain_x = ink_width(QStringLiteral("x"));
    EXPECT_GT(plain_x, 0);
    EXPECT_GT(literal, 5 * plain_x);
    // A title far longer than the column is cut, not painted past it.
    EXPECT_LT(ink_width(QString(100000, QChar(0x05D0))), 172);
}

}  // namespace
}  // namespace zun_app
