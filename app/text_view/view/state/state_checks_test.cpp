#include "app/text_view/view/state/state_checks.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "app/text_view/view/state/feed_state.h"
#include "app/text_view/view/state/input_state.h"

namespace zun_app {
namespace {

class StateChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!state_checks_enabled()) GTEST_SKIP() << "the checks are compiled out of this build";
        // The Qt test main runs threads of its own.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(StateChecksTest, TheSweepNeverCountsBackWithinAnEpoch) {
    FeedState feed;
    feed.begin_sweep_epoch(true);
    feed.sweep_reached(2000);
    feed.begin_sweep_epoch(false);  // a new epoch goes on from where the sweep was
    EXPECT_EQ(feed.sweep_counted(), 2000u);
    EXPECT_EQ(feed.sweep_epoch(), 2u);
    EXPECT_DEATH(feed.sweep_reached(1999), "the lines the row-count sweep counted went back from 2000 to 1999");
    feed.begin_sweep_epoch(true);  // a restart counts from the first line again
    feed.sweep_reached(7);
    EXPECT_EQ(feed.sweep_counted(), 7u);
}

TEST_F(StateChecksTest, AStampThatWouldWrapStops) {
    uint64_t generation = std::numeric_limits<uint64_t>::max() - 1;
    EXPECT_EQ(bump(generation, "the spans' generation"), std::numeric_limits<uint64_t>::max());
    EXPECT_DEATH(bump(generation, "the spans' generation"), "the spans' generation went back");
}

TEST_F(StateChecksTest, AnAnswerNeverPassesTheLastRequest) {
    ChainRequests requests;
    const uint64_t first = requests.open_request();
    const uint64_t second = requests.open_request();
    EXPECT_FALSE(requests.answer(first)) << "an older request's answer";
    EXPECT_FALSE(requests.answer(second + 1)) << "an answer to a request never made";
    ASSERT_TRUE(requests.answer(second));
    EXPECT_FALSE(requests.answer(second)) << "the same answer twice";
    EXPECT_EQ(requests.answered_serial(), second);
    requests.close_all();
    EXPECT_FALSE(requests.outstanding());
}

}  // namespace
}  // namespace zun_app
