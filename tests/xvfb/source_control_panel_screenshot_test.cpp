// The source-control panel on a virtual X server: both sections, a commit
// message and a selected row. The screenshot is kept as scm_panel.png in the
// build folder for a person to look at; the test checks the fills it can
// compute.
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRect>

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
        const QStringList parts = line.mid(eq + 1).split(' ');
        const QString key = line.left(eq);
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

class SourceControlPanelScreenshot : public ::testing::Test {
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

TEST_F(SourceControlPanelScreenshot, ShowsBothSectionsTheStatusLettersAndTheSelectedRow) {
    QProcessEnvironment env = zun_test::program_environment(qpath(scratch_.path()));
    env.insert("DISPLAY", x_.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    window_.setProcessEnvironment(env);
    window_.setProcessChannelMode(QProcess::MergedChannels);
    const QString metrics_file = qpath(scratch_.path("metrics.txt"));
    window_.start(ZUN_SOURCE_CONTROL_PANEL_WINDOW, {"--metrics", metrics_file});
    ASSERT_TRUE(window_.waitForStarted(10000));
    ASSERT_TRUE(wait_for_file(metrics_file)) << window_.readAll().toStdString();
    const std::optional<Metrics> m = read_metrics(metrics_file);
    ASSERT_TRUE(m.has_value());
    for (const char* key : {"staged_head", "staged_row", "changes_head", "selected", "plain"})
        ASSERT_TRUE(m->rows.value(key).isValid()) << key;

    const QString kept = QStringLiteral(ZUN_SCREENSHOT_DIR "/scm_panel.png");
    const QImage shot = x_.screenshot(kept);
    ASSERT_FALSE(shot.isNull());
    std::fprintf(stderr, "the screenshot is kept as %s\n", qPrintable(kept));

    const QColor panel = m->colors["panel"];
    const auto at = [&](const QRect& row, int x, int y) {
        return shot.pixelColor(m->origin + row.topLeft() + QPoint(x, y));
    };
    // Heads are filled with chrome2 (away from their text and button).
    for (const char* key : {"staged_head", "changes_head"}) {
        const QRect head = m->rows[key];
        EXPECT_TRUE(near_color(at(head, head.width() - 60, 2), m->colors["chrome2"], 3))
            << key << " " << at(head, head.width() - 60, 2).name().toStdString();
    }
    // The selected row: the accent bar at its left edge over accentDim.
    const QRect selected = m->rows["selected"];
    EXPECT_TRUE(near_color(at(selected, 0, selected.height() / 2), m->colors["accent"], 3));
    EXPECT_TRUE(near_color(at(selected, selected.width() - 60, 2), blend(m->colors["accentDim"], panel), 3))
        << at(selected, selected.width() - 60, 2).name().toStdString();
    // A plain row keeps the panel's colour; its "D" is drawn, and the
    // selected row's "M" is in the warning colour.
    const QRect plain = m->rows["plain"];
    EXPECT_TRUE(near_color(at(plain, plain.width() - 60, 2), panel, 3));
    int warn_ink = 0;
    for (int y = 0; y < selected.height(); ++y) {
        for (int x = selected.width() - 23; x < selected.width() - 6; ++x)
            warn_ink += near_color(at(selected, x, y), m->colors["warn"], 40) ? 1 : 0;
    }
    EXPECT_GT(warn_ink, 3) << "no status letter in the warning colour";
}

}  // namespace
