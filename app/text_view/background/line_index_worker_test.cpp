#include "app/text_view/background/line_index_worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editor/io/mapped_file.h"
#include "scratch_dir.h"

namespace zun_app {
namespace {

using Result = LineIndexWorker::Result;

constexpr int kWaitMs = 10000;

// Results as the GUI thread receives them, through a queued connection.
struct Received {
    std::vector<Result> results;
    std::vector<std::pair<uint64_t, uint64_t>> failures;
};

void connect_queued(LineIndexWorker& worker, QObject& context, Received& into) {
    QObject::connect(
        &worker, &LineIndexWorker::block_ready, &context, [&into](const Result& r) { into.results.push_back(r); },
        Qt::QueuedConnection);
    QObject::connect(
        &worker, &LineIndexWorker::read_failed, &context,
        [&into](quint64 generation, quint64 block) { into.failures.emplace_back(generation, block); },
        Qt::QueuedConnection);
}

// A worker on a scheduler of `threads` threads, its results received
// through queued connections.
class IndexFixture {
public:
    explicit IndexFixture(int threads) : scheduler(threads) {
        worker.set_scheduler(&scheduler);
        connect_queued(worker, context, got);
    }

    BackgroundScheduler scheduler;
    LineIndexWorker worker;
    QObject context;
    Received got;
};

// Ten 16-byte blocks with LFs at varying places, the last one short.
std::string ten_blocks() {
    std::string text;
    for (int b = 0; b < 10; ++b) {
        std::string block(16, 'x');
        for (int k = 0; k <= b % 3; ++k) block[static_cast<size_t>(k * 5 + b % 4)] = '\n';
        text += block;
    }
    text.resize(text.size() - 6);
    return text;
}

TEST(LineIndexWorker, VisitOrderFromTheCentreOutwards) {
    using V = std::vector<uint64_t>;
    EXPECT_EQ(LineIndexWorker::visit_order(10, 3), (V{3, 4, 2, 5, 1, 6, 0, 7, 8, 9}));
    EXPECT_EQ(LineIndexWorker::visit_order(5, 7), (V{4, 3, 2, 1, 0}));
    EXPECT_EQ(LineIndexWorker::visit_order(4, 0), (V{0, 1, 2, 3}));
    EXPECT_EQ(LineIndexWorker::visit_order(1, 0), (V{0}));
    EXPECT_EQ(LineIndexWorker::visit_order(0, 0), V{});
}

TEST(LineIndexWorker, ReportsEveryBlockInOrderThroughQueuedSignals) {
    IndexFixture f(2);
    LineIndexWorker& worker = f.worker;
    Received& got = f.got;

    const std::string text = ten_blocks();
    worker.start({77, text.data(), text.size(), 16, 3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.results.size() == 10; }, kWaitMs));
    std::vector<uint64_t> order;
    for (size_t i = 0; i < got.results.size(); ++i) {
        const Result& r = got.results[i];
        order.push_back(r.block);
        EXPECT_EQ(r.index_generation, 77u);
        EXPECT_EQ(r.last, i == 9) << i;
        const std::string_view bytes = std::string_view(text).substr(r.block * 16, 16);
        EXPECT_EQ(r.newlines.offsets, editor::scan_block(bytes).offsets) << "block " << r.block;
    }
    EXPECT_EQ(order, (std::vector<uint64_t>{3, 4, 2, 5, 1, 6, 0, 7, 8, 9}));
    EXPECT_TRUE(got.failures.empty());
}

TEST(LineIndexWorker, SmallAndEmptyJobs) {
    IndexFixture f(1);
    LineIndexWorker& worker = f.worker;
    Received& got = f.got;

    const std::string one = "a\nb\n";
    worker.start({1, one.data(), one.size(), 1 << 20, 7});
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.results.size() == 1; }, kWaitMs));
    EXPECT_TRUE(got.results[0].last);
    EXPECT_EQ(got.results[0].block, 0u);
    EXPECT_EQ(got.results[0].newlines.offsets, (std::vector<uint32_t>{1, 3}));

    worker.start({2, one.data(), 0, 16, 0});
    worker.start({3, one.data(), one.size(), 0, 0});
    worker.start({4, nullptr, one.size(), 16, 0});
    worker.cancel_and_drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(got.results.size(), 1u);
}

TEST(LineIndexWorker, NewStartStopsThePreviousJobBeforeItsNextBlock) {
    BackgroundScheduler scheduler(2);
    LineIndexWorker worker;
    worker.set_scheduler(&scheduler);
    std::mutex mutex;
    std::vector<Result> emitted;  // as emitted, on the pool thread
    std::promise<void> restarted;
    const std::shared_future<void> restarted_future = restarted.get_future().share();
    QObject::connect(
        &worker, &LineIndexWorker::block_ready, &worker,
        [&](const Result& r) {
            size_t of_first = 0;
            {
                std::lock_guard lock(mutex);
                emitted.push_back(r);
                of_first = std::count_if(emitted.begin(), emitted.end(),
                                         [](const Result& e) { return e.index_generation == 1; });
            }
            // Holds the first job inside its third block until the second start.
            if (r.index_generation == 1 && of_first == 3) restarted_future.wait();
        },
        Qt::DirectConnection);
    const auto count_of = [&](uint64_t generation) {
        std::lock_guard lock(mutex);
        return std::count_if(emitted.begin(), emitted.end(),
                             [&](const Result& r) { return r.index_generation == generation; });
    };

    const std::string text(8 << 20, 'q');  // 2048 blocks of 4 KiB
    worker.start({1, text.data(), text.size(), 4096, 0});
    QElapsedTimer clock;
    clock.start();
    while (count_of(1) < 3 && clock.elapsed() < 10000) std::this_thread::yield();
    worker.start({2, text.data(), text.size(), 4096, 1000});
    restarted.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count_of(2) == 2048; }, kWaitMs));
    worker.cancel_and_drain();
    EXPECT_EQ(count_of(1), 3) << "the first job ends with the block it was in";
    std::lock_guard lock(mutex);
    const auto first_of_second =
        std::find_if(emitted.begin(), emitted.end(), [](const Result& r) { return r.index_generation == 2; });
    ASSERT_NE(first_of_second, emitted.end());
    EXPECT_EQ(first_of_second->block, 1000u);
}

TEST(LineIndexWorker, TruncatedMappingStopsTheJobWithAReadFailure) {
    ScratchDir dir;
    const std::filesystem::path path = dir.path() / "shrinking.txt";
    std::string page(4096, 'z');
    page.back() = '\n';
    dir.write("shrinking.txt", page + page + page + page);
    std::optional<editor::MappedFile> mapped = editor::MappedFile::open(path);
    ASSERT_TRUE(mapped && mapped->size() == 4 * 4096);
    std::filesystem::resize_file(path, 4096);  // pages 1 to 3 are gone now

    IndexFixture f(1);
    LineIndexWorker& worker = f.worker;
    Received& got = f.got;
    worker.start({5, mapped->data(), mapped->size(), 4096, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.failures.empty(); }, kWaitMs));
    worker.cancel_and_drain();
    QCoreApplication::processEvents();
    ASSERT_EQ(got.results.size(), 1u);
    EXPECT_EQ(got.results[0].block, 0u);
    EXPECT_EQ(got.results[0].newlines.offsets, std::vector<uint32_t>{4095});
    EXPECT_EQ(got.failures, (std::vector<std::pair<uint64_t, uint64_t>>{{5, 1}}));
}

TEST(LineIndexWorker, SeveralTasksReportEveryBlockOnceNearestFirst) {
    IndexFixture f(4);
    ASSERT_GT(LineIndexWorker::task_count(f.scheduler.max_threads()), 1);
    // 3000 blocks of 1 KiB: Cyrillic words, CR LF lines, a few long lines.
    std::string text;
    for (int k = 0; text.size() < 3000 * 1024; ++k) {
        text += k % 97 == 0 ? std::string(3000 + k % 500, 'w') : "\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 " + std::to_string(k);
        text += k % 3 == 0 ? "\r\n" : "\n";
    }
    text.resize(3000 * 1024 - 100);
    f.worker.start({9, text.data(), text.size(), 1024, 1500});
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.got.results.size() == 3000; }, kWaitMs));
    f.worker.cancel_and_drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.got.results.size(), 3000u);
    std::vector<int> seen(3000, 0);
    int lasts = 0;
    for (const Result& r : f.got.results) {
        ASSERT_LT(r.block, 3000u);
        ++seen[r.block];
        lasts += r.last ? 1 : 0;
        if (r.last) EXPECT_EQ(r.block, LineIndexWorker::visit_order(3000, 1500).back());
        const std::string_view bytes = std::string_view(text).substr(r.block * 1024, 1024);
        ASSERT_EQ(r.newlines.offsets, editor::scan_block(bytes).offsets) << "block " << r.block;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 3000);
    EXPECT_EQ(lasts, 1);
    // Blocks are taken in the visit order: the first reports lie around the centre.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_LE(f.got.results[i].block, 1500u + 16) << i;
        EXPECT_GE(f.got.results[i].block, 1500u - 16) << i;
    }
    EXPECT_TRUE(f.got.failures.empty());
}

TEST(LineIndexWorker, SeveralTasksReportOneReadFailureAndNothingAfterIt) {
    ScratchDir dir;
    const std::filesystem::path path = dir.path() / "shrinking.txt";
    std::string page(4096, 'z');
    page.back() = '\n';
    std::string text;
    for (int k = 0; k < 64; ++k) text += page;
    dir.write("shrinking.txt", text);
    std::optional<editor::MappedFile> mapped = editor::MappedFile::open(path);
    ASSERT_TRUE(mapped && mapped->size() == 64 * 4096);
    std::filesystem::resize_file(path, 4096);

    IndexFixture f(4);
    f.worker.start({6, mapped->data(), mapped->size(), 4096, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.got.failures.empty(); }, kWaitMs));
    f.worker.cancel_and_drain();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.got.failures.size(), 1u);
    EXPECT_GE(f.got.failures[0].second, 1u);
    for (const Result& r : f.got.results) EXPECT_EQ(r.block, 0u) << "only the block still mapped";
}

TEST(LineIndexWorker, DoesNothingWithoutAScheduler) {
    LineIndexWorker worker;
    std::atomic<int> emitted{0};
    QObject::connect(&worker, &LineIndexWorker::block_ready, [&](const Result&) { ++emitted; });
    const std::string text = "a\nb";
    worker.start({1, text.data(), text.size(), 16, 0});
    worker.cancel_and_drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted.load(), 0);

    // A scheduler that goes away before the worker leaves it without one.
    auto scheduler = std::make_unique<BackgroundScheduler>(1);
    worker.set_scheduler(scheduler.get());
    scheduler.reset();
    EXPECT_EQ(worker.scheduler(), nullptr);
    worker.start({1, text.data(), text.size(), 16, 0});
    EXPECT_EQ(emitted.load(), 0);
}

}  // namespace
}  // namespace zun_app
