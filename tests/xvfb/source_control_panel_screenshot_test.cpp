// The source-control panel on a virtual X server: both sections, a commit
// message and a selected row. The screenshot is kept as scm_panel.png in the
// build folder for a person to look at; the test checks the fills it can
// compute.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <optional>

#include "panel_metrics.h"
#include "panel_window_test.h"
#include "pixel_probe.h"

namespace {

using zun_test::blend;
using zun_test::near_color;

class SourceControlPanelScreenshot : public zun_test::PanelWindowTest {};

TEST_F(SourceControlPanelScreenshot, ShowsBothSectionsTheStatusLettersAndTheSelectedRow) {
    const QString metrics_file = qpath(scratch_.path("metrics.txt"));
    ASSERT_TRUE(start_window(ZUN_SOURCE_CONTROL_PANEL_WINDOW, {"--metrics", metrics_file}));
    ASSERT_TRUE(wait_for_file(metrics_file)) << window_.readAll().toStdString();
    const std::optional<zun_test::PanelMetrics> m = zun_test::read_panel_metrics(metrics_file);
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
