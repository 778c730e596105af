// The scan status segment's folders popup on a virtual X server, with a
// folder being checked, a queued, a done and a failed one. The screenshot is
// kept as scan_status_popup.png in the build folder for a person to look at;
// the test checks where the popup stands and its frame and fill.
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

#include "pixel_probe.h"
#include "program_environment.h"
#include "scratch_dir.h"
#include "xvfb_display.h"

namespace {

using zun_test::near_color;

constexpr int kTimeoutMs = 90000;

QString qpath(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

QHash<QString, QStringList> read_metrics(const QString& path) {
    QHash<QString, QStringList> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) out[line.left(eq)] = line.mid(eq + 1).split(' ');
    }
    return out;
}

class ScanStatusScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_.available()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        ASSERT_TRUE(x_.start());
    }
    void TearDown() override {
        if (window_.state() == QProcess::NotRunning) return;
        window_.terminate();
        if (!window_.waitForFinished(10000)) {
            window_.kill();
            window_.waitForFinished();
        }
    }
    bool wait_for_file(const QString& path) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kTimeoutMs) {
            if (QFile::exists(path)) return true;
            if (window_.state() != QProcess::Running) return QFile::exists(path);
            window_.waitForFinished(50);
        }
        return false;
    }

    zun_test::XvfbDisplay x_;
    ScratchDir scratch_;
    QProcess window_;
};

TEST_F(ScanStatusScreenshot, PopupListsCheckingQueuedDoneAndFailedFolders) {
    QProcessEnvironment env = zun_test::program_environment(qpath(scratch_.path()));
    env.insert("DISPLAY", x_.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    window_.setProcessEnvironment(env);
    window_.setProcessChannelMode(QProcess::MergedChannels);
    const QString metrics_file = qpath(scratch_.path("metrics.txt"));
    window_.start(ZUN_SCAN_STATUS_WINDOW, {"--metrics", metrics_file});
    ASSERT_TRUE(window_.waitForStarted(10000));
    ASSERT_TRUE(wait_for_file(metrics_file)) << window_.readAll().toStdString();
    const QHash<QString, QStringList> m = read_metrics(metrics_file);
    ASSERT_EQ(m.value("popup").size(), 4);
    const QRect popup(m["popup"][0].toInt(), m["popup"][1].toInt(), m["popup"][2].toInt(), m["popup"][3].toInt());
    ASSERT_EQ(m.value("segment").size(), 2);
    // Above the segment, its left edge at the segment's.
    EXPECT_EQ(popup.x(), m["segment"][0].toInt());
    EXPECT_EQ(popup.y() + popup.height(), m["segment"][1].toInt());
    EXPECT_GT(popup.height(), 4 * 30) << "four rows and a header";

    const QString kept = QStringLiteral(ZUN_SCREENSHOT_DIR "/scan_status_popup.png");
    const QImage shot = x_.screenshot(kept);
    ASSERT_FALSE(shot.isNull());
    std::fprintf(stderr, "the screenshot is kept as %s\n", qPrintable(kept));
    const QColor border(m["border"].value(0));
    const QColor fill(m["elevated"].value(0));
    EXPECT_TRUE(near_color(shot.pixelColor(popup.topLeft() + QPoint(popup.width() / 2, 0)), border, 3))
        << shot.pixelColor(popup.topLeft() + QPoint(popup.width() / 2, 0)).name().toStdString();
    EXPECT_TRUE(near_color(shot.pixelColor(popup.topLeft() + QPoint(popup.width() - 3, 3)), fill, 3))
        << shot.pixelColor(popup.topLeft() + QPoint(popup.width() - 3, 3)).name().toStdString();
    int ink = 0;
    for (int y = popup.top() + 2; y < popup.bottom() - 2; ++y) {
        for (int x = popup.left() + 2; x < popup.right() - 2; ++x) ink += near_color(shot.pixelColor(x, y), fill, 8) ? 0 : 1;
    }
    EXPECT_GT(ink, 500) << "the rows have no text";
}

}  // namespace
