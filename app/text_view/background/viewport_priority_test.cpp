#include "app/text_view/background/viewport_priority.h"

#include <vector>

#include <gtest/gtest.h>

namespace zun_app {
namespace {

BackgroundScheduler::TaskSpec task(TaskClass task_class, int64_t line, int32_t band = 2000, int32_t distance = 7) {
    BackgroundScheduler::TaskSpec spec;
    spec.task_class = task_class;
    spec.line = line;
    spec.band = band;
    spec.distance = distance;
    return spec;
}

TEST(ViewportPriority, BandsFollowTheDistanceFromTheVisibleLines) {
    const ViewportSnapshot viewport{1000, 50, 100000};
    struct Case {
        TaskClass task_class;
        int64_t line;
        int32_t band;
        int32_t distance;
    };
    const std::vector<Case> cases = {
        {TaskClass::Layout, 1000, 0, 0},        {TaskClass::Layout, 1049, 0, 0},
        {TaskClass::Layout, 1449, 1000, 400},   {TaskClass::Layout, 1450, 3000, 401},
        {TaskClass::RowCount, 600, 1000, 400},  {TaskClass::RowCount, -5, 3000, 1000},
        {TaskClass::Syntax, 5, 2000, 7},        {TaskClass::LineIndex, 1000, 2000, 7},
    };
    for (const Case& c : cases) {
        const PriorityKey key = viewport_priority(task(c.task_class, c.line), viewport, false, 0);
        EXPECT_EQ(key.band, c.band) << c.line;
        EXPECT_EQ(key.distance, c.distance) << c.line;
    }
    // While a reveal is pending, row counts go by their distance from the
    // line to reveal; layouts stay with the viewport.
    EXPECT_EQ(viewport_priority(task(TaskClass::RowCount, 79000), viewport, true, 80000).band, 1000);
    EXPECT_EQ(viewport_priority(task(TaskClass::RowCount, 79000), viewport, true, 80000).distance, 1000);
    EXPECT_EQ(viewport_priority(task(TaskClass::Layout, 79000), viewport, true, 80000).band, 3000);
    // Distances saturate.
    const ViewportSnapshot far{0, 1, 0xFFFFFFFFu};
    EXPECT_EQ(viewport_priority(task(TaskClass::Layout, int64_t{1} << 40), far, false, 0).distance, INT32_MAX);
}

TEST(ViewportPriority, PrefetchLooksTwoScreensAheadInTheScrollDirection) {
    EXPECT_EQ(prefetch_window({1200, 50, 100000}, 1000), (LineSpanRange{1650, 1750}));
    EXPECT_EQ(prefetch_window({1000, 50, 100000}, 1200), (LineSpanRange{500, 600}));
    EXPECT_FALSE(prefetch_window({1000, 50, 100000}, 1000));  // no scroll
    EXPECT_FALSE(prefetch_window({1000, 0, 100000}, 900));    // no screen
    EXPECT_EQ(prefetch_window({1200, 50, 1700}, 1000), (LineSpanRange{1650, 1700}));
    EXPECT_FALSE(prefetch_window({1200, 50, 1600}, 1000));    // past the end
    EXPECT_EQ(prefetch_window({450, 50, 100000}, 900), (LineSpanRange{0, 50}));
}

}  // namespace
}  // namespace zun_app
