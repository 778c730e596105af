#include "app/text_view/syntax/syntax_worker.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "syntax_fixture_plugin.h"

namespace zun_app {
namespace {

using zun_test::SyntaxCounter;
using zun_test::SyntaxFixturePlugin;

constexpr int kWaitMs = 5000;

// Collects the worker's results on the GUI thread (queued delivery).
struct Collector : QObject {
    explicit Collector(SyntaxWorker& worker) {
        connect(&worker, &SyntaxWorker::ready, this, [this](const SyntaxWorker::Result& r) { results.push_back(r); });
        connect(&worker, &SyntaxWorker::chains_ready, this,
                [this](const SyntaxWorker::ChainResult& r) { chains.push_back(r); });
    }
    std::vector<SyntaxWorker::Result> results;
    std::vector<SyntaxWorker::ChainResult> chains;
};

bool has_generation(const std::vector<SyntaxWorker::Result>& results, uint64_t generation) {
    return std::any_of(results.begin(), results.end(),
                       [&](const SyntaxWorker::Result& r) { return r.generation == generation; });
}

class SyntaxWorkerTest : public testing::Test {
protected:
    std::shared_ptr<SyntaxHighlighter> highlighter(const char* language) {
        return std::shared_ptr<SyntaxHighlighter>(SyntaxHighlighter::create(fixture_.plugin(), language));
    }
    SyntaxWorker::Request request(uint64_t generation, std::shared_ptr<SyntaxHighlighter> h,
                                  std::string text = "one two three", bool want_folds = false) {
        SyntaxWorker::Request r;
        r.generation = generation;
        r.highlighter = std::move(h);
        r.text = std::move(text);
        r.base = 500;
        r.want_folds = want_folds;
        r.view_serial = 40 + generation;
        return r;
    }
    // Waits until the fixture runs `n` calls at once.
    bool wait_active(int n) {
        return QTest::qWaitFor([&] { return fixture_.count(SyntaxCounter::Active) == n; }, kWaitMs);
    }

    SyntaxFixturePlugin fixture_{ZUN_FIXTURE_SYNTAX_PLUGIN};
    BackgroundScheduler scheduler_{2};
    SyntaxWorker worker_;
    Collector collector_{worker_};
};

TEST_F(SyntaxWorkerTest, WithoutASchedulerRequestsAreDropped) {
    SyntaxWorker lone;
    Collector seen(lone);
    lone.enqueue(request(1, highlighter("words")));
    SyntaxWorker::ChainRequest chains;
    chains.highlighter = highlighter("words");
    chains.points = {1};
    chains.max_depth = 2;
    lone.request_chains(chains);
    lone.cancel_and_drain();
    QTest::qWait(50);
    EXPECT_TRUE(seen.results.empty());
    EXPECT_TRUE(seen.chains.empty());
    EXPECT_EQ(lone.syntax_jobs(), 0u);
    EXPECT_EQ(lone.chain_jobs(), 0u);
    EXPECT_EQ(fixture_.count(SyntaxCounter::Tokenize), 0);
}

TEST_F(SyntaxWorkerTest, ResultCarriesTheRequestAndFoldsFromTheStructure) {
    worker_.set_scheduler(&scheduler_);
    auto h = highlighter("words");
    worker_.enqueue(request(1, h, "ab cde", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.results.size() == 1; }, kWaitMs));
    const SyntaxWorker::Result& r = collector_.results[0];
    EXPECT_EQ(r.generation, 1u);
    EXPECT_EQ(r.base, 500u);
    EXPECT_EQ(r.view_serial, 41u);
    EXPECT_TRUE(r.want_folds);
    EXPECT_FALSE(r.timed_out);
    ASSERT_EQ(r.spans.size(), 2u);
    EXPECT_EQ(r.spans[1].start, 3u);  // relative to the text
    ASSERT_TRUE(r.has_folds);
    EXPECT_EQ(r.folds, (std::vector<editor::FoldRange>{{0, 4}, {1, 3}, {2, 2}}));

    // Without want_folds the structure is not asked for.
    worker_.enqueue(request(2, h));
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.results.size() == 2; }, kWaitMs));
    EXPECT_FALSE(collector_.results[1].has_folds);
    EXPECT_EQ(fixture_.count(SyntaxCounter::Nodes), 1);

    // Lines beyond 32 bits clamp instead of wrapping.
    worker_.enqueue(request(3, highlighter("huge-lines"), "x", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.results.size() == 3; }, kWaitMs));
    const uint32_t top = std::numeric_limits<uint32_t>::max();
    EXPECT_EQ(collector_.results[2].folds, (std::vector<editor::FoldRange>{{top, top}}));

    // No highlighter: an empty result that still says what it answers.
    worker_.enqueue(request(4, nullptr));
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.results.size() == 4; }, kWaitMs));
    EXPECT_EQ(collector_.results[3].generation, 4u);
    EXPECT_TRUE(collector_.results[3].spans.empty());
    EXPECT_EQ(worker_.syntax_jobs(), 4u);
}

TEST_F(SyntaxWorkerTest, ASecondRequestCancelsTheRunningFirst) {
    worker_.set_scheduler(&scheduler_);
    worker_.enqueue(request(1, highlighter("slow")));  // runs until told to stop
    ASSERT_TRUE(wait_active(1));
    worker_.enqueue(request(2, highlighter("words")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.results.size() == 2; }, kWaitMs));

    std::vector<uint64_t> generations;
    for (const auto& r : collector_.results) generations.push_back(r.generation);
    std::sort(generations.begin(), generations.end());
    EXPECT_EQ(generations, (std::vector<uint64_t>{1, 2}));
    for (const auto& r : collector_.results) {
        // The first was stopped by the newer request, not by its budget.
        EXPECT_FALSE(r.timed_out);
        if (r.generation == 2) {
            EXPECT_EQ(r.spans.size(), 3u);
        }
    }
}

TEST_F(SyntaxWorkerTest, AQueuedFirstRequestIsDroppedUnstarted) {
    worker_.set_scheduler(&scheduler_);
    // Another exclusive task holds the slot, so both requests queue.
    QSemaphore hold;
    BackgroundScheduler::TaskSpec blocker;
    blocker.task_class = TaskClass::LongLine;
    blocker.exclusive = true;
    blocker.body = [&](const CancelFlag&) { hold.acquire(); };
    scheduler_.submit(std::move(blocker));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler_.running_count(TaskClass::LongLine) == 1; }, kWaitMs));

    auto h = highlighter("words");
    worker_.enqueue(request(1, h));
    worker_.enqueue(request(2, h));
    EXPECT_EQ(scheduler_.pending_count(), 1u);
    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.results.size() == 1; }, kWaitMs));
    QTest::qWait(30);
    ASSERT_EQ(collector_.results.size(), 1u);
    EXPECT_EQ(collector_.results[0].generation, 2u);
    EXPECT_EQ(worker_.syntax_jobs(), 1u);
    EXPECT_EQ(fixture_.count(SyntaxCounter::Tokenize), 1);
}

TEST_F(SyntaxWorkerTest, ATokenizerOverItsBudgetTimesOutWithoutFolds) {
    worker_.set_scheduler(&scheduler_);
    QElapsedTimer clock;
    clock.start();
    worker_.enqueue(request(1, highlighter("slow"), "abc", true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.results.size() == 1; }, kWaitMs));
    const SyntaxWorker::Result& r = collector_.results[0];
    EXPECT_GE(clock.elapsed(), SyntaxWorker::kTokenizeBudgetMs);
    EXPECT_TRUE(r.timed_out);
    EXPECT_FALSE(r.has_folds);
    EXPECT_TRUE(r.folds.empty());
    // What the plug-in returned with code 0 is kept.
    ASSERT_EQ(r.spans.size(), 1u);
    EXPECT_EQ(r.spans[0].length, 3u);
    EXPECT_EQ(fixture_.count(SyntaxCounter::Nodes), 0);
}

TEST_F(SyntaxWorkerTest, ChainsSurviveLaterBumpsAndWaitForTheRunningSyntaxTask) {
    worker_.set_scheduler(&scheduler_);
    auto slow = highlighter("slow");
    worker_.enqueue(request(1, slow));
    ASSERT_TRUE(wait_active(1));

    SyntaxWorker::ChainRequest chains;
    chains.serial = 7;
    chains.document_version = 99;
    chains.highlighter = slow;
    chains.points = {10, 20};
    chains.max_depth = 2;
    worker_.request_chains(chains);
    for (uint64_t g = 2; g <= 4; ++g) worker_.enqueue(request(g, highlighter("words")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.chains.size() == 1; }, kWaitMs));
    const SyntaxWorker::ChainResult& c = collector_.chains[0];
    EXPECT_EQ(c.serial, 7u);
    EXPECT_EQ(c.document_version, 99u);
    EXPECT_EQ(c.points, (std::vector<uint64_t>{10, 20}));
    ASSERT_EQ(c.chains.size(), 2u);
    EXPECT_EQ(c.chains[1].size(), 2u);
    EXPECT_EQ(c.chains[1][1].start, 18u);
    // The chains call started only after the running tokenize returned.
    EXPECT_GE(fixture_.count(SyntaxCounter::DoneAtChains), 1);
    EXPECT_EQ(worker_.chain_jobs(), 1u);

    // Stale results may arrive after newer ones (the receiver drops them).
    ASSERT_TRUE(QTest::qWaitFor([&] { return has_generation(collector_.results, 4); }, kWaitMs));

    // Nothing to ask: an empty chain list.
    chains.serial = 8;
    chains.points.clear();
    worker_.request_chains(chains);
    chains.serial = 9;
    chains.points = {1};
    chains.max_depth = 0;
    worker_.request_chains(chains);
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector_.chains.size() == 3; }, kWaitMs));
    EXPECT_TRUE(collector_.chains[1].chains.empty());
    EXPECT_TRUE(collector_.chains[2].chains.empty());
    EXPECT_EQ(fixture_.count(SyntaxCounter::Chains), 1);
}

// A plug-in that ignores cancellation must not freeze the tab's teardown:
// the drains return at once, the abandoned call keeps its state alive, and
// the state goes once the call returns.
TEST_F(SyntaxWorkerTest, AStuckPluginDoesNotFreezeTeardown) {
    auto scheduler = std::make_unique<BackgroundScheduler>(2);
    auto worker = std::make_unique<SyntaxWorker>();
    Collector seen(*worker);
    worker->set_scheduler(scheduler.get());

    auto stuck = highlighter("stubborn");
    worker->enqueue(request(1, stuck));
    ASSERT_TRUE(wait_active(1));

    // Newer work on another document of the editor still gets through.
    worker->enqueue(request(2, highlighter("words")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return has_generation(seen.results, 2); }, kWaitMs));

    // The tab's teardown: drain everything, drop the highlighter, the worker
    // and the scheduler.
    QElapsedTimer clock;
    clock.start();
    scheduler->drain_all();
    worker->cancel_and_drain();
    stuck.reset();
    worker.reset();
    scheduler.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(fixture_.count(SyntaxCounter::Active), 1);
    EXPECT_EQ(fixture_.count(SyntaxCounter::Destroy), 1);  // only the "words" state

    // When the call finally returns, its result goes nowhere and the state
    // is released exactly once.
    fixture_.release_stubborn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture_.count(SyntaxCounter::Destroy) == 2; }, kWaitMs));
    EXPECT_EQ(fixture_.count(SyntaxCounter::Active), 0);
    QTest::qWait(20);
    EXPECT_EQ(seen.results.size(), 1u);
}

}  // namespace
}  // namespace zun_app
