// The image tab as its user meets it: fitting and 1:1, the wheel's zoom
// about the pointer and its bounds, the double-click and key toggles,
// smoothing below 1:1, the checkerboard fixed to the viewport, Copy, and a
// failed load that leaves the tab as it was. Pictures decode through the
// image reader fixture.
#include <QAction>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/format_views/image/checker_view.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "book_script.h"
#include "image_reader_fixture.h"
#include "pixel_probe.h"
#include "scratch_dir.h"

namespace {

using zun_app::CheckerView;
using zun_app::ImageViewerWidget;
using zun_test::ImageReaderFixture;

QGraphicsPixmapItem* item_of(const ImageViewerWidget& tab) {
    for (QGraphicsItem* item : tab.view()->scene()->items()) {
        if (auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(item)) return pixmap;
    }
    return nullptr;
}

bool smoothing(const ImageViewerWidget& tab) {
    const QGraphicsPixmapItem* item = item_of(tab);
    return tab.view()->renderHints().testFlag(QPainter::SmoothPixmapTransform) && item != nullptr &&
           item->transformationMode() == Qt::SmoothTransformation;
}

void wheel(QWidget* viewport, QPoint at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

// A picture whose left and right halves differ, so that which part is where
// can be seen.
QImage halves(int width, int height, QColor left, QColor right) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(left);
    QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, right);
    return image;
}

class ImageTab : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ImageReaderFixture::instance().plugin(), nullptr);
        tab.resize(400, 300);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    }
    bool load(const std::string& name, const QImage& picture) {
        const std::filesystem::path file = dir.write(name, zun_test::encoded_picture(picture, "PNG").toStdString());
        return tab.load_file(ImageReaderFixture::instance().plugin(), file);
    }
    QWidget* viewport() const { return tab.view()->viewport(); }
    QPoint centre() const { return viewport()->rect().center(); }

    ScratchDir dir;
    ImageViewerWidget tab;
};

TEST_F(ImageTab, FittingNeverEnlargesAndSmoothsOnlyBelowOneToOne) {
    ASSERT_TRUE(load("small.png", zun_test::solid_picture(40, 30, Qt::red)));
    EXPECT_TRUE(tab.fit_mode());
    EXPECT_DOUBLE_EQ(tab.zoom(), 1.0);
    EXPECT_FALSE(smoothing(tab));
    tab.resize(800, 600);
    QTRY_COMPARE_WITH_TIMEOUT(viewport()->size(), QSize(800, 600), 30000);
    EXPECT_DOUBLE_EQ(tab.zoom(), 1.0) << "a small picture stays 1:1 when the window grows";

    ASSERT_TRUE(load("large.png", zun_test::solid_picture(2000, 1000, Qt::blue)));
    EXPECT_TRUE(tab.fit_mode());
    EXPECT_DOUBLE_EQ(tab.zoom(), 0.4);
    EXPECT_TRUE(smoothing(tab));
    tab.resize(400, 300);
    QTRY_COMPARE_WITH_TIMEOUT(viewport()->size(), QSize(400, 300), 30000);
    EXPECT_DOUBLE_EQ(tab.zoom(), 0.2) << "fit mode follows the window";
    // The whole picture is in view: no bar takes room from it.
    const QRect shown = tab.view()->mapFromScene(item_of(tab)->sceneBoundingRect()).boundingRect();
    EXPECT_TRUE(viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown));
}

TEST_F(ImageTab, ZoomingLeavesFitModeAndEveryWayBackRestoresIt) {
    ASSERT_TRUE(load("large.png", zun_test::solid_picture(2000, 1000, Qt::blue)));
    const struct {
        const char* name;
        std::function<void()> leave;
        std::function<void()> back;
    } cases[] = {
        {"wheel, then Ctrl+1", [&] { wheel(viewport(), centre(), 120); },
         [&] { QTest::keyClick(viewport(), Qt::Key_1, Qt::ControlModifier); }},
        {"wheel, then double-click", [&] { wheel(viewport(), centre(), -120); },
         [&] { QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre()); }},
        {"Ctrl+0, then fit_to_window", [&] { QTest::keyClick(viewport(), Qt::Key_0, Qt::ControlModifier); },
         [&] { tab.fit_to_window(); }},
        {"double-click, then double-click", [&] { QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre()); },
         [&] { QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre()); }},
    };
    tab.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    viewport()->setFocus();
    for (const auto& c : cases) {
        tab.resize(400, 300);
        QTRY_COMPARE_WITH_TIMEOUT(viewport()->size(), QSize(400, 300), 30000);
        ASSERT_TRUE(tab.fit_mode()) << c.name;
        ASSERT_DOUBLE_EQ(tab.zoom(), 0.2) << c.name;
        c.leave();
        EXPECT_FALSE(tab.fit_mode()) << c.name;
        const double zoomed = tab.zoom();
        EXPECT_NE(zoomed, 0.2) << c.name;
        tab.resize(600, 450);
        QTRY_VERIFY_WITH_TIMEOUT(viewport()->width() > 500, 30000);
        EXPECT_DOUBLE_EQ(tab.zoom(), zoomed) << c.name << ": a resize no longer refits";
        c.back();
        EXPECT_TRUE(tab.fit_mode()) << c.name;
        EXPECT_DOUBLE_EQ(tab.zoom(), 0.3) << c.name;
    }
}

TEST_F(ImageTab, OneToOneIsUnsmoothedAndKeepsTheDoubleClickedPoint) {
    ASSERT_TRUE(load("halves.png", halves(2000, 1000, Qt::red, Qt::blue)));
    // A point on the blue half stays under the pointer when 1:1 is shown.
    const QPoint on_blue(330, 150);
    const QPointF before = tab.view()->mapToScene(on_blue);
    ASSERT_GT(before.x(), 1000);
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, on_blue);
    EXPECT_DOUBLE_EQ(tab.zoom(), 1.0);
    EXPECT_FALSE(smoothing(tab));
    const QPointF after = tab.view()->mapToScene(on_blue);
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
}

TEST_F(ImageTab, TheWheelZoomsAboutThePointerWithinItsBounds) {
    ASSERT_TRUE(load("halves.png", halves(2000, 1000, Qt::red, Qt::blue)));
    // Larger than the view both ways, so that any point can stay put.
    tab.zoom_actual();
    const QPoint pointer(70, 220);
    for (const int delta : {120, -360, 15}) {
        const double from = tab.zoom();
        const QPointF under = tab.view()->mapToScene(pointer);
        wheel(viewport(), pointer, delta);
        EXPECT_NEAR(tab.zoom(), from * std::pow(1.0015, delta), 1e-9) << delta;
        const QPointF still = tab.view()->mapToScene(pointer);
        EXPECT_NEAR(still.x(), under.x(), 1 / tab.zoom()) << delta;
        EXPECT_NEAR(still.y(), under.y(), 1 / tab.zoom()) << delta;
    }
    const double turned = tab.zoom();
    wheel(viewport(), pointer, 0);
    EXPECT_EQ(tab.zoom(), turned) << "no vertical turn, no zoom";

    const struct {
        const char* name;
        double from;
        int delta;
        int steps;
        double to;
    } cases[] = {
        {"down to 2 %", 0.2, -120, 40, 0.02},
        {"up to 3200 %", 0.2, 120, 60, 32.0},
        {"below 2 %, a step down stays", 0.01, -120, 1, 0.01},
        {"below 2 %, a step up moves on", 0.01, 120, 1, 0.01 * 1.197056},
        {"above 3200 %, a step up stays", 40.0, 120, 1, 40.0},
        {"above 3200 %, a step down moves on", 40.0, -120, 1, 40.0 / 1.197056},
    };
    for (const auto& c : cases) {
        tab.view()->setTransform(QTransform::fromScale(c.from, c.from));
        for (int i = 0; i < c.steps; ++i) wheel(viewport(), pointer, c.delta);
        EXPECT_NEAR(tab.zoom(), c.to, c.to * 1e-4) << c.name;
        EXPECT_EQ(smoothing(tab), tab.zoom() < 1.0) << c.name;
    }
}

// Counts the paint events of the object it watches.
struct PaintCount : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

TEST_F(ImageTab, TheCheckerboardStaysFixedToTheViewport) {
    PaintCount painted;
    viewport()->installEventFilter(&painted);
    const auto screen_pixels = [&] {
        const QPoint at = viewport()->mapTo(&tab, QPoint(0, 0));
        return tab.screen()
            ->grabWindow(tab.winId(), at.x(), at.y(), viewport()->width(), viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // A transparent picture larger than the view: the board shows through it.
    QImage clear(1200, 900, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(load("clear.png", clear));
    for (const QColor base : {QColor(255, 255, 255), QColor(0x20, 0x24, 0x28)}) {
        QPalette palette = tab.view()->palette();
        palette.setColor(QPalette::Base, base);
        tab.view()->setPalette(palette);
        const QColor second = base.lightness() <= 127 ? base.lighter(135) : base.darker(112);
        const struct {
            const char* name;
            std::function<void()> act;
        } steps[] = {
            {"fitted", [&] { tab.fit_to_window(); }},
            {"1:1", [&] { tab.zoom_actual(); }},
            {"panned", [&] { tab.view()->horizontalScrollBar()->setValue(tab.view()->horizontalScrollBar()->value() + 17); }},
            {"zoomed twice", [&] { wheel(viewport(), QPoint(101, 77), 240); }},
        };
        for (const auto& step : steps) {
            const int paints = painted.count;
            step.act();
            // What reached the window, so that pixels a scroll moved count.
            QTRY_VERIFY_WITH_TIMEOUT(painted.count > paints, 30000);
            QCoreApplication::processEvents();
            const QImage shot = screen_pixels();
            int checked = 0;
            for (int y = 6; y < shot.height() - 6; y += 12 * 5) {
                for (int x = 6; x < shot.width() - 6; x += 12 * 3) {
                    const QColor want = (x / 12 + y / 12) % 2 == 0 ? second : base;
                    EXPECT_TRUE(zun_test::near_color(shot.pixelColor(x, y), want, 1))
                        << step.name << " at " << x << "," << y << " base " << base.name().toStdString() << " got "
                        << shot.pixelColor(x, y).name().toStdString() << " want " << want.name().toStdString();
                    ++checked;
                }
            }
            EXPECT_GT(checked, 20) << step.name;
        }
    }
}

TEST_F(ImageTab, AnOpaquePictureHidesTheBoardOnlyWhereItLies) {
    const struct {
        const char* name;
        QColor right;
        QImage::Format pixmap_format;
    } cases[] = {
        {"opaque", QColor(0, 0, 255), QImage::Format_RGB32},
        {"one pixel half clear", QColor(0, 0, 255, 128), QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto& c : cases) {
        // 2000 x 1000 in a 400 x 300 view: 400 x 200 at the middle, bands of
        // board above and below.
        QImage picture = halves(2000, 1000, QColor(255, 0, 0), QColor(0, 0, 255));
        picture.setPixelColor(1999, 999, c.right);
        ASSERT_TRUE(load("picture.png", picture)) << c.name;
        QPixmap pixmap = item_of(tab)->pixmap();
        EXPECT_EQ(pixmap.toImage().format(), c.pixmap_format) << c.name;
        EXPECT_NE(pixmap.toImage().constBits(), tab.image().constBits()) << c.name << ": the pixmap is a copy";
        pixmap = QPixmap();

        const QImage shot = zun_test::grab_image(*viewport());
        const QColor base = tab.view()->palette().color(QPalette::Base);
        const QColor second = CheckerView::second_color(base);
        const auto board = [&](int x, int y) {
            return zun_test::near_color(shot.pixelColor(x, y), (x / 12 + y / 12) % 2 == 0 ? second : base, 1);
        };
        const QRect shown = tab.view()->mapFromScene(item_of(tab)->sceneBoundingRect()).boundingRect();
        ASSERT_GT(shown.top(), 30) << c.name;
        for (int x = 6; x < shot.width(); x += 25) {
            EXPECT_TRUE(board(x, 8)) << c.name << " above, at " << x;
            EXPECT_TRUE(board(x, shot.height() - 8)) << c.name << " below, at " << x;
        }
        EXPECT_TRUE(zun_test::near_color(shot.pixelColor(shown.left() + 40, shown.center().y()), QColor(255, 0, 0)))
            << c.name;
        EXPECT_TRUE(zun_test::near_color(shot.pixelColor(shown.right() - 40, shown.top() + 20), QColor(0, 0, 255)))
            << c.name;
    }
}

TEST_F(ImageTab, TheTabIsReadOnlyAndCopiesItsPicture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before ✓"));
    tab.copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before ✓")) << "no picture, nothing copied";
    EXPECT_TRUE(tab.path_empty());
    EXPECT_EQ(tab.source_size(), QSize(-1, -1));

    QSignalSpy path_changes(&tab, &zun_app::DocumentTab::pathChanged);
    const QImage picture = halves(31, 17, QColor(10, 200, 30), QColor(250, 0, 120, 128));
    ASSERT_TRUE(load("фото 🖼.png", picture));
    EXPECT_EQ(path_changes.count(), 1);
    EXPECT_EQ(tab.current_path(), dir.path("фото 🖼.png"));
    EXPECT_EQ(tab.source_size(), QSize(31, 17));
    tab.copy();
    EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGBA8888), picture.convertToFormat(QImage::Format_RGBA8888));

    EXPECT_FALSE(tab.is_dirty());
    EXPECT_TRUE(tab.is_read_only());
    EXPECT_FALSE(tab.save());
    EXPECT_FALSE(tab.save_as(dir.path("copy.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.path("copy.png")));
    EXPECT_FALSE(tab.can_recover());

    // A failed load leaves the picture shown.
    EXPECT_FALSE(tab.load_file(ImageReaderFixture::instance().plugin(),
                               dir.write("broken.png", zun_test::image_case("short"))));
    EXPECT_FALSE(tab.load_file(nullptr, dir.path("фото 🖼.png")));
    EXPECT_EQ(path_changes.count(), 1);
    EXPECT_EQ(tab.current_path(), dir.path("фото 🖼.png"));
    EXPECT_EQ(tab.image().size(), QSize(31, 17));
    EXPECT_NE(item_of(tab), nullptr);
}

TEST_F(ImageTab, WithoutAPictureTheZoomCommandsDoNothing) {
    tab.zoom_actual();
    tab.fit_to_window();
    wheel(viewport(), centre(), 120);
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre());
    EXPECT_DOUBLE_EQ(tab.zoom(), 1.0);
    EXPECT_TRUE(tab.fit_mode());
}

}  // namespace
