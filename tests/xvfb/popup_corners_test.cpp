// Painted popups on a screen nothing composites (a bare Xvfb): a translucent
// window's transparent corners show black there, so the zoom menu asks
// whether the screen composites and paints itself opaque and square, as the
// PDF properties popover does too. The test runs its own X server and a
// QApplication on it (xcb platform), and reads the screen back; it skips where Xvfb or its tools are missing.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "app/format_views/pdf/pdf_props_popover.h"
#include "app/format_views/pdf/pdf_toolbar.h"
#include "app/format_views/rich/dialogs/link_dialog.h"
#include "app/format_views/zoom/zoom_control.h"
#include "app/format_views/zoom/zoom_menu.h"
#include "app/format_views/zoom/zoom_model.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/screen_compositing.h"
#include "qt_test_environment.h"
#include "xvfb_display.h"

namespace {

bool g_display = false;

// A frameless translucent window with rounded corners, as popups were drawn
// before they asked about compositing.
class RoundedTranslucent : public QWidget {
public:
    RoundedTranslucent() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(120, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 250, 250));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

QImage screen_at(const QRect& rect) {
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Waits until `popup` is on the screen (`probe`, inside it, shows the panel)
// and checks that its corners are its border or panel, not black.
void expect_square_opaque(QWidget* popup, QPoint probe) {
    const zun_app::ThemeTokens& t = zun_app::ThemeManager::instance().tokens();
    const QRect frame = popup->frameGeometry();
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = screen_at(frame);
        return near(shot.pixelColor(probe), t.panel, 24);
    }, 20000)) << popup->metaObject()->className();
    const QPoint corners[] = {{0, 0}, {frame.width() - 1, 0}, {0, frame.height() - 1}, {frame.width() - 1, frame.height() - 1}};
    for (const QPoint& corner : corners) {
        const QColor seen = shot.pixelColor(corner);
        EXPECT_FALSE(near(seen, Qt::black, 24)) << corner.x() << "," << corner.y() << " " << seen.name().toStdString();
        EXPECT_TRUE(near(seen, t.border, 40) || near(seen, t.panel, 40))
            << corner.x() << "," << corner.y() << " " << seen.name().toStdString();
    }
    // One pixel in from the corner is the panel.
    EXPECT_TRUE(near(shot.pixelColor(2, 2), t.panel, 24)) << shot.pixelColor(2, 2).name().toStdString();
}

TEST(PopupCorners, TheZoomMenuAndThePdfPropertiesPaintOpaqueWhereNothingComposites) {
    if (!g_display) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(zun_app::screen_composites()) << "a bare Xvfb has no compositing manager";

    // The fault this guards against shows on this screen.
    RoundedTranslucent rounded;
    rounded.move(600, 400);
    rounded.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rounded));
    QImage shot;
    // Wait until the server holds the window's pixels (its middle is painted).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = screen_at(rounded.frameGeometry());
        return near(shot.pixelColor(60, 40), QColor(250, 250, 250), 6);
    }, 20000));
    EXPECT_TRUE(near(shot.pixelColor(0, 0), Qt::black, 8)) << "translucent corners are black without a compositor";
    rounded.hide();

    zun_app::ThemeManager::instance().setMode(zun_app::ThemeMode::Light);
    const zun_app::ThemeTokens& t = zun_app::ThemeManager::instance().tokens();
    QWidget host;
    host.setStyleSheet(QStringLiteral("background:#3080ff;"));
    auto* control = new zun_app::ZoomControl(&host);
    control->move(300, 20);
    zun_app::ZoomModel model;
    control->bind(&model);
    host.resize(500, 80);
    host.move(100, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    control->open_menu();
    zun_app::ZoomMenu* menu = control->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    expect_square_opaque(menu, QPoint(menu->width() / 2, zun_app::ZoomMenu::div1_y() - 2));

    // The document properties drop down from the PDF toolbar the same way.
    zun_app::PdfToolbar toolbar;
    toolbar.resize(900, 42);
    toolbar.move(100, 300);
    toolbar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    zun_app::PdfDocProps props;
    props.title = QStringLiteral("Отчёт");
    props.pages = QStringLiteral("3");
    toolbar.set_doc_props(props);
    toolbar.open_props_popover();
    zun_app::PdfPropsPopover* popover = toolbar.props_popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_FALSE(popover->translucent());
    expect_square_opaque(popover, QPoint(popover->width() - 6, 4));
}

TEST(PopupCorners, TheLinkDialogIsAnOpaqueCardWithoutAShadowBandWhereNothingComposites) {
    if (!g_display) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
    ASSERT_FALSE(zun_app::screen_composites());
    zun_app::ThemeManager::instance().setMode(zun_app::ThemeMode::Dark);
    const zun_app::ThemeTokens& t = zun_app::ThemeManager::instance().tokens();
    QWidget host;
    QPalette light = host.palette();
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    host.setPalette(light);
    host.setAutoFillBackground(true);
    host.setGeometry(100, 100, 800, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    zun_app::LinkDialog dialog(QStringLiteral("Ссылка"), QStringLiteral("https://example.org"), false, &host);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.translucent());
    EXPECT_EQ(dialog.width(), zun_app::LinkDialog::kCardWidth) << "no room kept for a shadow";
    const QRect frame = dialog.frameGeometry();
    QImage shot;
    // Wait until the server holds the card: its header's middle is the panel.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shot = screen_at(frame);
        return near(shot.pixelColor(frame.width() / 2, 8), t.panel, 24);
    }, 20000));
    // Every edge pixel is the card's frame, never a dark band; inside it the panel.
    for (int x = 0; x < frame.width(); x += 7) {
        for (const int y : {0, frame.height() - 1}) {
            const QColor seen = shot.pixelColor(x, y);
            EXPECT_FALSE(near(seen, Qt::black, 12)) << x << "," << y << " " << seen.name().toStdString();
        }
    }
    for (int y = 0; y < frame.height(); y += 7) {
        for (const int x : {0, frame.width() - 1}) {
            const QColor seen = shot.pixelColor(x, y);
            EXPECT_FALSE(near(seen, Qt::black, 12)) << x << "," << y << " " << seen.name().toStdString();
        }
    }
    // The frame is one colour all round, the corners too (square; a
    // translucent border colour is drawn twice there, a little lighter).
    const QColor edge = shot.pixelColor(frame.width() / 2, frame.height() - 1);
    for (const QPoint corner : {QPoint(0, 0), QPoint(frame.width() - 1, 0), QPoint(0, frame.height() - 1),
                                QPoint(frame.width() - 1, frame.height() - 1)})
        EXPECT_TRUE(near(shot.pixelColor(corner), edge, 40))
            << corner.x() << "," << corner.y() << " " << shot.pixelColor(corner).name().toStdString() << " "
            << edge.name().toStdString() << " " << t.borderStrong.name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(near(shot.pixelColor(3, frame.height() / 2), t.panel, 24))
        << shot.pixelColor(3, frame.height() / 2).name().toStdString();
    shot.save(QStringLiteral("link_dialog_without_compositor.png"));
}

}  // namespace

// On the xcb platform Qt's desktop integration keeps a D-Bus connection
// whose buffers the system library never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();

    zun_test::XvfbDisplay display;
    g_display = display.available() && display.start();
    if (g_display) {
        qputenv("DISPLAY", display.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const auto home = zun_test::prepare_qt_test_environment();
    if (!home) return 2;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
