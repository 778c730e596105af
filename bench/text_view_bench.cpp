// Background work and carets of the text view:
// - a 1 GiB file from the page cache indexed end to end through the
//   scheduler's line-index job, each block ingested on the GUI thread, first
//   alone and then with row-count-like work of every band competing for the
//   threads (the most tasks and bodies running at once are counted);
// - 10,000 carets moving word-wise and line-wise in a 3 MiB document.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/background/line_index_worker.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "qt_bench_app.h"

namespace {

using zun_app::BackgroundScheduler;
using zun_app::LineIndexWorker;
using zun_app::TaskClass;

constexpr uint64_t kIndexFileBytes = uint64_t{1} << 30;

struct IndexRun {
    double load_ms = 0;
    double index_ms = 0;
    bool complete = false;
    uint32_t lines = 0;
    int peak_tasks = 0;
    int peak_bodies = 0;
    int extra_tasks_done = 0;
};

// Loads the file and indexes it through the scheduler; with `competing`,
// CPU work of every band is kept queued on the other classes meanwhile.
IndexRun index_once(const std::filesystem::path& path, bool competing) {
    IndexRun run;
    bench::Stopwatch load_clock;
    editor::Document doc;
    if (!doc.load(path) || !doc.table.is_progressive()) {
        std::fprintf(stderr, "the file did not load as a mapped, progressive document\n");
        return run;
    }
    run.load_ms = load_clock.ms();

    BackgroundScheduler scheduler;
    LineIndexWorker worker;
    worker.set_scheduler(&scheduler);
    QEventLoop loop;
    QObject::connect(
        &worker, &LineIndexWorker::block_ready, &loop,
        [&](const LineIndexWorker::Result& r) {
            if (doc.ingest_index_block(r.block, r.newlines, r.index_generation)) {
                run.complete = true;
                loop.quit();
            }
        },
        Qt::QueuedConnection);

    // The index body runs from its start until it has emitted its last block.
    std::atomic<bool> index_running{true};
    QObject::connect(
        &worker, &LineIndexWorker::block_ready, &worker,
        [&](const LineIndexWorker::Result& r) {
            if (r.last) index_running = false;
        },
        Qt::DirectConnection);
    std::atomic<int> now{0};
    std::atomic<int> peak{0};
    std::atomic<int> done{0};
    const auto spin_body = [&](const zun_app::CancelFlag& cancel) {
        const int running = ++now + (index_running.load() ? 1 : 0);
        int seen = peak.load();
        while (running > seen && !peak.compare_exchange_weak(seen, running)) {
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < until && !cancel->load()) {
        }
        --now;
        ++done;
    };

    bench::Stopwatch clock;
    const editor::PieceTable& table = doc.table;
    worker.start({table.version(), table.original_data(), table.size(), table.index_block_size(), 0});
    if (competing) {
        for (int i = 0; i < 400; ++i) {
            BackgroundScheduler::TaskSpec spec;
            spec.task_class = static_cast<TaskClass>(1 + i % 3);
            spec.band = (i % 4) * 1000;
            spec.distance = i % 17;
            spec.exclusive = spec.task_class == TaskClass::Syntax;
            spec.body = spin_body;
            scheduler.submit(std::move(spec));
        }
    }
    loop.exec();
    run.index_ms = clock.ms();
    scheduler.drain_all();
    run.lines = doc.table.line_count();
    run.peak_tasks = scheduler.peak_running();
    run.peak_bodies = peak.load();
    run.extra_tasks_done = done.load();
    return run;
}

// A 3 MiB document of prose lines.
std::string prose(uint64_t bytes) {
    static const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing",
                                         "elit", "sed_do", "eiusmod", "tempor", "(incididunt)", "ut", "labore"};
    std::string text;
    text.reserve(bytes + 128);
    size_t w = 0;
    uint64_t line = 0;
    while (text.size() < bytes) {
        text += kWords[w++ % std::size(kWords)];
        if (text.size() - line > 70) {
            text += '\n';
            line = text.size();
        } else {
            text += ' ';
        }
    }
    return text;
}

void caret_figures() {
    editor::Document doc;
    doc.replace_all(prose(3u << 20));
    const uint64_t size = doc.table.size();
    zun_app::CaretSet carets;
    carets.items.clear();
    constexpr uint64_t kCarets = 10000;
    for (uint64_t i = 0; i < kCarets; ++i) carets.items.push_back(zun_app::Caret::at(i * (size / kCarets)));
    carets.normalize_and_dedup();

    double worst = 0;
    double total = 0;
    constexpr int kMoves = 20;
    for (int i = 0; i < kMoves; ++i) {
        bench::Stopwatch clock;
        if (i % 4 == 3)
            carets.move_word_prev(false, doc);
        else
            carets.move_word_next(false, doc);
        const double ms = clock.ms();
        worst = std::max(worst, ms);
        total += ms;
    }
    bench::figure("carets_10k_word_move_mean", total / kMoves, "ms");
    bench::figure("carets_10k_word_move_max", worst, "ms");
    bench::figure("carets_after_word_moves", static_cast<double>(carets.items.size()), "carets");

    bench::Stopwatch vertical;
    carets.move_vertical(false, doc, 1);
    bench::figure("carets_10k_line_move", vertical.ms(), "ms");

    // One 3 MiB line: every search stays inside its window.
    editor::Document single;
    std::string line = prose(3u << 20);
    std::replace(line.begin(), line.end(), '\n', ' ');
    single.replace_all(std::move(line));
    zun_app::CaretSet wide;
    wide.items.clear();
    for (uint64_t i = 0; i < kCarets; ++i) wide.items.push_back(zun_app::Caret::at(i * (single.table.size() / kCarets)));
    wide.normalize_and_dedup();
    bench::Stopwatch one_line;
    wide.move_word_next(false, single);
    bench::figure("carets_10k_word_move_one_long_line", one_line.ms(), "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);

    const std::filesystem::path path = bench::generated_lines("text_view_bench_1g.txt", kIndexFileBytes, 100);
    bench::warm_page_cache(path);

    const IndexRun alone = index_once(path, false);
    const double gib = static_cast<double>(kIndexFileBytes) / 1e9;
    bench::figure("index_1g_load", alone.load_ms, "ms");
    bench::figure("index_1g_through_scheduler", alone.index_ms, "ms");
    bench::figure("index_1g_throughput", alone.index_ms > 0 ? gib / (alone.index_ms / 1e3) : 0, "GB/s");
    bench::figure("index_1g_complete", alone.complete ? 1 : 0, "bool");
    bench::figure("index_1g_lines", alone.lines, "lines");

    const IndexRun busy = index_once(path, true);
    const BackgroundScheduler probe;
    bench::figure("index_1g_competing_throughput", busy.index_ms > 0 ? gib / (busy.index_ms / 1e3) : 0, "GB/s");
    bench::figure("scheduler_max_threads", probe.max_threads(), "threads");
    bench::figure("scheduler_peak_running_tasks", busy.peak_tasks, "tasks");
    bench::figure("scheduler_peak_running_bodies", busy.peak_bodies, "bodies");
    bench::figure("scheduler_competing_tasks_done", busy.extra_tasks_done, "tasks");

    caret_figures();
    return 0;
}
