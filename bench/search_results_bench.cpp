// Links: zun_app_search_panel
// A million matches into the result store and model: 1,000 generated files
// of 1,000 matching lines (in a temporary folder), searched by the worker on
// its own thread and handed to the model on the main thread as the panel
// does, each batch's files appended and flushed by the model's own timer.
// Figures: the store's estimate and the heap growth per match once the run
// is in (the model alive, everything else released), the worst flush on the
// main thread (its thread CPU time, and the wall time of the insertion), and
// the whole run.
#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/search_panel/extract/extraction_journal.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;
using zun_app::FindInFilesWorker;
using zun_app::MatchedFile;
using zun_app::SearchResultModel;

constexpr int kFiles = 1000;
constexpr int kLines = 1000;

double thread_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void generate(const fs::path& dir) {
    std::string text;
    for (int l = 0; l < kLines; ++l) text += "    line " + std::to_string(l) + " holds the word match once\n";
    for (int f = 0; f < kFiles; ++f) {
        const fs::path sub = dir / ("d" + std::to_string(f / 100));
        fs::create_directories(sub);
        std::ofstream out(sub / ("f" + std::to_string(f) + ".txt"), std::ios::binary);
        out << text;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const QTemporaryDir data;
    const fs::path dir = QFile::encodeName(data.path()).toStdString();
    generate(dir);
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};
    editor::ScanResult scanned = editor::scan_tree(dir, editor::RootRules(), nullptr, 0, progress, cancel);
    if (!scanned.table) return 1;
    FindInFilesWorker::Root root;
    root.path = data.path();
    root.snapshot.table = std::make_shared<const editor::FileTable>(std::move(*scanned.table));
    bench::warm_page_cache(dir / "d0" / "f0.txt");

    editor::PluginManager plugins;
    const QTemporaryDir journal_dir;
    zun_app::ExtractionJournal journal(journal_dir.path());
    FindInFilesWorker worker(plugins, journal);
    QThread thread;
    worker.moveToThread(&thread);
    thread.start();

    const uint64_t heap_before = bench::heap_in_use();
    const double anon_before = bench::anon_mib();
    bench::PeakHeap peak;
    auto model = std::make_unique<SearchResultModel>();
    QObject receiver;
    bool done = false;
    qint64 matches = 0;
    double final_flush_ms = 0;
    QObject::connect(&worker, &FindInFilesWorker::filesMatched, &receiver,
                     [&](quint64 epoch, const QList<MatchedFile>& files) {
                         for (const MatchedFile& f : files)
                             model->append_file(epoch, f.file, f.lines, f.counts, f.spans, f.texts);
                     });
    QObject::connect(&worker, &FindInFilesWorker::scanFinished, &receiver,
                     [&](quint64, qint64, int, qint64 found, bool, const QString&) {
                         matches = found;
                         done = true;
                         const double cpu = thread_cpu_ms();
                         model->flush();  // as the panel does at the finish
                         final_flush_ms = thread_cpu_ms() - cpu;
                     });
    double worst_insert_ms = 0;
    int flushes = 0;
    bench::Stopwatch wall;
    double insert_wall_start = 0;
    QObject::connect(model.get(), &SearchResultModel::rowsAboutToBeInserted, &receiver,
                     [&] { insert_wall_start = wall.ms(); });
    QObject::connect(model.get(), &SearchResultModel::rowsInserted, &receiver, [&] {
        worst_insert_ms = std::max(worst_insert_ms, wall.ms() - insert_wall_start);
        ++flushes;
    });

    model->reset(1);
    worker.want(1);
    bench::Stopwatch run;
    QMetaObject::invokeMethod(&worker, [&] { worker.start({root}, QStringLiteral("match"), false, false, false, 1); });
    // Each turn of the event loop that flushed: its CPU time on this thread.
    double worst_turn_ms = 0;
    while (!done) {
        const int before = flushes;
        const double cpu = thread_cpu_ms();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (flushes != before) worst_turn_ms = std::max(worst_turn_ms, thread_cpu_ms() - cpu);
    }
    const double run_ms = run.ms();
    thread.quit();
    thread.wait();

    const uint64_t peak_heap = peak.stop();
    const uint64_t stored = model->store().match_count();
    const uint64_t heap_growth = bench::heap_in_use() - heap_before;
    const double anon_growth = bench::anon_mib() - anon_before;
    ::malloc_trim(0);
    const double anon_trimmed = bench::anon_mib() - anon_before;
    bench::figure("results_matches", double(stored), "matches");
    bench::figure("results_worker_matches", double(matches), "matches");
    bench::figure("results_rows", double(model->rowCount()), "rows");
    bench::figure("results_estimate_per_match", double(model->store().memory_estimate()) / double(stored), "B");
    bench::figure("results_heap_growth_per_match", double(heap_growth) / double(stored), "B");
    bench::figure("results_peak_heap_growth_per_match", double(peak_heap - heap_before) / double(stored), "B");
    bench::figure("results_anon_growth_per_match", anon_growth * 1048576.0 / double(stored), "B");
    bench::figure("results_anon_growth_trimmed_per_match", anon_trimmed * 1048576.0 / double(stored), "B");
    bench::figure("results_flushes", flushes, "flushes");
    bench::figure("results_worst_flush_turn_cpu", worst_turn_ms, "ms");
    bench::figure("results_worst_insert_wall", worst_insert_ms, "ms");
    bench::figure("results_final_flush_cpu", final_flush_ms, "ms");
    bench::figure("results_run", run_ms, "ms");
    return 0;
}
