#include "app/settings_themes/widgets/vector_icon.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/ui_theme_document.h"
#include "qt_message_capture.h"

namespace zun_app {
namespace {

const QString kDash = QStringLiteral("<path d='M5 12h14'/>");

QColor slate_dark_text_dim() { return builtin_slate(ThemeMode::Dark).textDim; }

TEST(VectorIconDocument, FillsTheFrameInOnePass) {
    const QColor color(0x12, 0x34, 0x56);
    EXPECT_EQ(stroked_svg_document(kDash, color),
              QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='#123456' "
                         "stroke-opacity='1.000' stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'>"
                         "<path d='M5 12h14'/></svg>"));

    // Alpha 128 of 255, and place markers in the body left alone.
    const QByteArray half = stroked_svg_document(QStringLiteral("<!-- %1 %2 %3 -->"), QColor(10, 20, 30, 128));
    EXPECT_TRUE(half.contains("stroke='#0a141e' stroke-opacity='0.502'")) << half.constData();
    EXPECT_TRUE(half.contains("<!-- %1 %2 %3 -->")) << half.constData();
}

TEST(VectorIcon, OnePixmapAtTwiceTheSizeOnAnOrdinaryScreen) {
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    if (QGuiApplication::primaryScreen()->devicePixelRatio() > 2.0) GTEST_SKIP() << "a high-density test screen";
    const QIcon icon = vector_icon(kDash, slate_dark_text_dim(), 14);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(28, 28)}));
    const QPixmap pixmap = icon.pixmap(QSize(14, 14), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(28, 28));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
}

TEST(VectorIcon, DrawsTheStrokeInTheColourInsideTheHalfPixelInset) {
    const QColor color(200, 40, 10);
    const QPixmap pixmap = render_vector_icon(kDash, color, 14, 3.0);
    ASSERT_EQ(pixmap.size(), QSize(42, 42));
    EXPECT_EQ(pixmap.devicePixelRatio(), 3.0);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // The dash runs across the middle: y = 0.5 + 12 * 13 / 24 device-independent pixels.
    const QColor middle = image.pixelColor(21, 21);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_EQ(middle.rgb(), color.rgb());
    EXPECT_EQ(image.pixelColor(21, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // Halves round away from zero.
    EXPECT_EQ(render_vector_icon(kDash, color, 5, 2.5).size(), QSize(13, 13));
}

TEST(VectorIcon, MalformedBodiesGiveANullIconQuietly) {
    zun_test::QtMessageCapture messages;
    for (const char* body : {"<path d='M5 12h14'>", "<g><path d='M1 1h2'/>", "</svg><svg>", "<path d='M1 1'"}) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(vector_icon(QString::fromLatin1(body), Qt::black, 14).isNull());
        EXPECT_TRUE(render_vector_icon(QString::fromLatin1(body), Qt::black, 14, 2.0).isNull());
    }
    EXPECT_TRUE(messages.all().isEmpty()) << messages.all().join('\n').toStdString();
    // An empty body is a valid, empty icon.
    EXPECT_FALSE(vector_icon(QString(), Qt::black, 14).isNull());
}

// The screen's pixel ratio is fixed when the application starts, so the
// ratios 2 and 3 are checked in a copy of this program started with
// QT_SCALE_FACTOR; that copy runs only the test below.
constexpr char kChildSide[] = "ZUN_VECTOR_ICON_EXPECTED_SIDE";

TEST(VectorIconScreen, ChildChecksTheScreenRatio) {
    if (!qEnvironmentVariableIsSet(kChildSide)) GTEST_SKIP() << "runs in a child started by ScaledScreens";
    const int side = qEnvironmentVariableIntValue(kChildSide);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(),
              qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    const QIcon icon = vector_icon(kDash, slate_dark_text_dim(), 14);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(side, side)}));
}

TEST(VectorIconScreen, ScaledScreens) {
    if (qEnvironmentVariableIsSet(kChildSide)) GTEST_SKIP();
    struct Case {
        const char* scale;
        int side;
    };
    for (const Case& c : {Case{"1", 28}, Case{"2", 28}, Case{"3", 42}}) {
        SCOPED_TRACE(c.scale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        env.insert(QString::fromLatin1(kChildSide), QString::number(c.side));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=VectorIconScreen.ChildChecksTheScreenRatio")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    }
}

}  // namespace
}  // namespace zun_app
