// The folders panel on a virtual X server: two projects (one with an
// unreachable drive folder, and a folder name two roots share, so both show
// their paths), the separator, free folders, the active root and a row the
// pointer hovers. The screenshot is kept as folders_panel.png in the build
// folder for a person to look at; the test checks the fills it can compute.
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include "pixel_probe.h"
#include "program_environment.h"
#include "scratch_dir.h"
#include "xvfb_display.h"

namespace {

using zun_test::blend;
using zun_test::near_color;

constexpr int kTimeoutMs = 90000;

QString qpath(const std::filesystem::path& p) { return QFile::decodeName(p.c_str()); }

struct Metrics {
    QPoint origin;
    QHash<QString, QRect> rows;
    QHash<QString, QColor> colors;
};

std::optional<Metrics> read_metrics(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    Metrics m;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QString key = line.left(eq);
        const QStringList parts = line.mid(eq + 1).split(' ');
        if (key == "origin" && parts.size() == 2) {
            m.origin = QPoint(parts[0].toInt(), parts[1].toInt());
        } else if (parts.size() == 4) {
            m.rows[key] = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        } else if (parts.size() == 1) {
            m.colors[key] = QColor(parts[0]);
        }
    }
    return m;
}

class FoldersPanelScreenshot : public ::testing::Test {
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

TEST_F(FoldersPanelScreenshot, ShowsProjectsFoldersTheActiveRootAndTheHoveredRow) {
    QProcessEnvironment env = zun_test::program_environment(qpath(scratch_.path()));
    env.insert("DISPLAY", x_.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    window_.setProcessEnvironment(env);
    window_.setProcessChannelMode(QProcess::MergedChannels);
    const QString metrics_file = qpath(scratch_.path("metrics.txt"));
    const QString hovered_file = qpath(scratch_.path("hovered.txt"));
    std::filesystem::create_directories(scratch_.path("folders"));
    window_.start(ZUN_FOLDERS_PANEL_WINDOW, {"--dir", qpath(scratch_.path("folders")), "--metrics", metrics_file,
                                             "--hovered", hovered_file});
    ASSERT_TRUE(window_.waitForStarted(10000));
    ASSERT_TRUE(wait_for_file(metrics_file)) << window_.readAll().toStdString();
    const std::optional<Metrics> m = read_metrics(metrics_file);
    ASSERT_TRUE(m.has_value());
    for (const char* key : {"active", "shared", "hover", "plain", "unreachable", "separator"})
        ASSERT_TRUE(m->rows.value(key).isValid()) << key;

    const QPoint over = m->origin + m->rows["hover"].center();
    ASSERT_FALSE(x_.xdotool({"mousemove", QString::number(over.x() - 5), QString::number(over.y())}).isEmpty());
    ASSERT_FALSE(x_.xdotool({"mousemove", QString::number(over.x()), QString::number(over.y())}).isEmpty());
    ASSERT_TRUE(wait_for_file(hovered_file)) << "the hovered row was not painted\n" << window_.readAll().toStdString();

    const QString kept = QStringLiteral(ZUN_SCREENSHOT_DIR "/folders_panel.png");
    const QImage shot = x_.screenshot(kept);
    ASSERT_FALSE(shot.isNull());
    std::fprintf(stderr, "the screenshot is kept as %s\n", qPrintable(kept));

    const QColor panel = m->colors["panel"];
    const QColor accent = m->colors["accent"];
    const auto at = [&](const QRect& row, int x, int y) { return shot.pixelColor(m->origin + row.topLeft() + QPoint(x, y)); };
    const QRect active = m->rows["active"];
    // The active root: the accent bar at the left edge over an accentDim fill.
    EXPECT_TRUE(near_color(at(active, 0, active.height() / 2), accent, 3)) << at(active, 0, 4).name().toStdString();
    EXPECT_TRUE(near_color(at(active, 1, active.height() / 2), accent, 3));
    EXPECT_TRUE(near_color(at(active, active.width() - 3, 2), blend(m->colors["accentDim"], panel), 3))
        << at(active, active.width() - 3, 2).name().toStdString();
    // The hovered row: a faint accent; a plain row: the panel.
    const QRect hover = m->rows["hover"];
    QColor faint = accent;
    faint.setAlphaF(0.06f);
    EXPECT_TRUE(near_color(at(hover, hover.width() - 3, 2), blend(faint, panel), 2))
        << at(hover, hover.width() - 3, 2).name().toStdString();
    const QRect plain = m->rows["plain"];
    EXPECT_TRUE(near_color(at(plain, plain.width() - 3, 2), panel, 2));
    // Roots that show their paths are 12 pixels taller than a plain root,
    // and their path line has text in it.
    EXPECT_EQ(m->rows["shared"].height(), plain.height() + 12);
    EXPECT_EQ(m->rows["unreachable"].height(), plain.height() + 12);
    const QRect shared = m->rows["shared"];
    int ink = 0;
    for (int y = shared.height() - 12; y < shared.height(); ++y) {
        for (int x = 40; x < shared.width() - 10; ++x) ink += near_color(at(shared, x, y), panel, 8) ? 0 : 1;
    }
    EXPECT_GT(ink, 20) << "no path line under the shared name";
}

}  // namespace
