// The folders panel on a virtual X server: two projects (one with an
// unreachable drive folder, and a folder name two roots share, so both show
// their paths), the separator, free folders, the active root and a row the
// pointer hovers. The screenshot is kept as folders_panel.png in the build
// folder for a person to look at; the test checks the fills it can compute.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QThread>
#include <optional>

#include "panel_metrics.h"
#include "panel_window_test.h"
#include "pixel_probe.h"

namespace {

using zun_test::blend;
using zun_test::near_color;

class FoldersPanelScreenshot : public zun_test::PanelWindowTest {};

TEST_F(FoldersPanelScreenshot, ShowsProjectsFoldersTheActiveRootAndTheHoveredRow) {
    const QString metrics_file = qpath(scratch_.path("metrics.txt"));
    const QString hovered_file = qpath(scratch_.path("hovered.txt"));
    std::filesystem::create_directories(scratch_.path("folders"));
    ASSERT_TRUE(start_window(ZUN_FOLDERS_PANEL_WINDOW, {"--dir", qpath(scratch_.path("folders")), "--metrics",
                                                        metrics_file, "--hovered", hovered_file}));
    ASSERT_TRUE(wait_for_file(metrics_file)) << window_.readAll().toStdString();
    const std::optional<zun_test::PanelMetrics> m = zun_test::read_panel_metrics(metrics_file);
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
    const auto at = [&](const QRect& row, int x, int y) {
        return shot.pixelColor(m->origin + row.topLeft() + QPoint(x, y));
    };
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
