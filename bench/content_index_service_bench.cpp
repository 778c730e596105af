// The content index service over a real source tree ($ZUN_BENCH_CORPUS, the
// Linux tree that scripts/bench prepares) with a warm page cache, driven by
// the real file table service, and the scan status segment:
// - a build from nothing through the service against build_content_index run
//   directly with the options the service passed, in the same run, each
//   with its peak resident memory growth;
// - a restart with a complete index: the offer to the end of the job, and
//   whether any segment was written;
// - search_index: its first open of the folder, and a kept index lent again;
// - the segment: one progress report, and the rebuild of an open popup of
//   50 folders.
// The project (and so its index folders) lives in /dev/shm when there is
// room, so that the figures measure the build and not a full disk.
//
// Links: zun_app_projects
#include <QElapsedTimer>
#include <QFile>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/status/scan_status_segment.h"
#include "bench_support.h"
#include "editor/workspace/index/build_content_index.h"
#include "editor/workspace/index/thread_priority.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;
using zun_app::ContentIndexService;
using zun_app::FileTableService;

constexpr int kWaitMs = 30 * 60 * 1000;

QString qpath(const fs::path& p) { return QFile::decodeName(p.c_str()); }

// VmHWM and VmRSS of /proc/self/status in MiB.
double status_mib(const char* key) { return double(bench::status_kib(key)) / 1024; }

int segment_files(const fs::path& dir) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) count += entry.path().extension() == ".seg" ? 1 : 0;
    return count;
}

// The services of one program run, with the end of each job seen.
struct Services {
    explicit Services(const ContentIndexService::Seams& extra = {}) {
        ContentIndexService::Seams seams = extra;
        seams.job_done = [this](const ContentIndexService::Job&) {
            std::lock_guard lock(mutex);
            ++jobs;
            changed.notify_all();
        };
        seams.options_seen = [this](editor::cidx::BuildOptions& options) {
            std::lock_guard lock(mutex);
            seen = options;
        };
        index = std::make_unique<ContentIndexService>(tables, seams);
    }
    bool wait_jobs(int count) {
        return bench::pump_until(
            [&] {
                std::lock_guard lock(mutex);
                return jobs >= count;
            },
            kWaitMs);
    }

    FileTableService tables;
    std::unique_ptr<ContentIndexService> index;
    std::mutex mutex;
    std::condition_variable changed;
    int jobs = 0;
    editor::cidx::BuildOptions seen;
};

void segment_figures(FileTableService& tables, ContentIndexService& index) {
    QWidget window;
    window.resize(900, 700);
    auto* segment = new zun_app::ScanStatusSegment(tables, index, &window);
    segment->move(10, 660);
    window.show();
    FileTableService::Progress report;
    report.checking = true;
    for (int i = 0; i < 5; ++i) report.queued.append(QStringLiteral("/srv/работа/проект-%1").arg(i));
    report.current = report.queued.first();
    report.files_expected = 80'000;
    std::vector<double> costs;
    for (int i = 0; i < 200; ++i) {
        report.files_done = 400 * static_cast<uint64_t>(i);
        bench::Stopwatch watch;
        segment->apply(report);
        QCoreApplication::sendPostedEvents();
        costs.push_back(watch.ms());
    }
    bench::figure("scan_status_report_gui", bench::median(costs), "ms");

    for (int i = 0; i < 50; ++i) segment->note_finished(QStringLiteral("/home/léa/src/模块-%1/子目录").arg(i));
    report.queued = {QStringLiteral("/home/léa/src/模块-0/子目录"), QStringLiteral("/home/léa/src/模块-1/子目录")};
    report.current = report.queued.first();
    segment->show_folders(&window);
    std::vector<double> rebuilds;
    for (int i = 0; i < 30; ++i) {
        report.files_done = 1000 * static_cast<uint64_t>(i);
        bench::Stopwatch watch;
        segment->apply(report);
        rebuilds.push_back(watch.ms());
    }
    bench::figure("scan_status_popup_50_rebuild", bench::median(rebuilds), "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const fs::path corpus = bench::corpus_dir("content_index_service_bench");
    if (corpus.empty()) return 0;
    std::error_code ec;
    const fs::path base = fs::space("/dev/shm", ec).available > (uint64_t{8} << 30) ? fs::path("/dev/shm")
                                                                                    : fs::temp_directory_path();
    const fs::path work = base / ("zun-cidx-service-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "project/.zun");
    const QString project_file = qpath(work / "project/.zun/.zunproject");
    {
        std::ofstream(work / "project/.zun/.zunproject")
            << "{\"folders\": [{\"path\": \"" << corpus.string() << "\"}]}\n";
    }
    const QString root = qpath(corpus);
    const FileTableService::Root record{root, project_file, nullptr};
    const fs::path index_dir = fs::path(QFile::encodeName(FileTableService::index_dir_for(record)).toStdString());
    QObject owner;

    double service_ms = 0, direct_ms = 0, service_peak = 0, direct_peak = 0;
    {
        Services run;
        run.tables.set_roots(&owner, {record});
        // The first build warms the page cache with every file it reads.
        if (!run.wait_jobs(1)) return 1;
        std::fprintf(stderr, "warm-up build done\n");

        bench::reset_peak_rss();
        double before = status_mib("VmRSS:");
        bench::Stopwatch service_watch;
        run.index->rebuild_project(project_file);
        if (!run.wait_jobs(2)) return 1;
        service_ms = service_watch.ms();
        service_peak = status_mib("VmHWM:") - before;

        editor::cidx::BuildOptions options;
        {
            std::lock_guard lock(run.mutex);
            options = run.seen;
        }
        std::atomic<bool> cancel{false};
        std::mutex progress_mutex;
        editor::cidx::BuildProgress last;
        options.dir = work / "direct.zuncidx";
        options.cancel = &cancel;
        options.progress = [&](const editor::cidx::BuildProgress& p) {
            std::lock_guard lock(progress_mutex);
            last = p;
        };
        const editor::FileTableSnapshot snapshot = run.tables.snapshot(root);
        bench::reset_peak_rss();
        before = status_mib("VmRSS:");
        // On a thread lowered like the service's worker, as the engine asks.
        editor::cidx::BuildResult direct;
        bench::Stopwatch direct_watch;
        std::thread([&] {
            editor::cidx::lower_current_thread_priority();
            direct = editor::cidx::build_content_index(snapshot, options);
        }).join();
        direct_ms = direct_watch.ms();
        direct_peak = status_mib("VmHWM:") - before;
        std::fprintf(stderr, "direct build: %s\n", editor::cidx::outcome_text(direct.outcome));
        fs::remove_all(options.dir, ec);
    }
    bench::figure("content_index_service_build", service_ms, "ms");
    bench::figure("content_index_direct_build", direct_ms, "ms");
    bench::figure("content_index_service_build_ratio", direct_ms > 0 ? service_ms / direct_ms : 0, "x");
    bench::figure("content_index_service_build_peak_rss_growth", service_peak, "MiB");
    bench::figure("content_index_direct_build_peak_rss_growth", direct_peak, "MiB");

    {
        const int segments_before = segment_files(index_dir);
        const auto manifest_time = fs::last_write_time(index_dir / "manifest", ec);
        FileTableService tables;
        QElapsedTimer offered;
        QObject::connect(&tables, &FileTableService::reconcileFinished, [&](const QString& r) {
            if (r == root) offered.start();
        });
        std::mutex mutex;
        int jobs = 0;
        double offer_to_idle = 0;
        ContentIndexService::Seams seams;
        seams.job_done = [&](const ContentIndexService::Job&) {
            std::lock_guard lock(mutex);
            offer_to_idle = static_cast<double>(offered.nsecsElapsed()) / 1e6;
            ++jobs;
        };
        ContentIndexService index(tables, seams);
        tables.set_roots(&owner, {record});
        if (!bench::pump_until(
                [&] {
                    std::lock_guard lock(mutex);
                    return jobs >= 1;
                },
                kWaitMs)) {
            return 1;
        }
        bench::figure("content_index_restart_offer_to_idle", offer_to_idle, "ms");
        const bool untouched =
            segment_files(index_dir) == segments_before && fs::last_write_time(index_dir / "manifest", ec) == manifest_time;
        bench::figure("content_index_restart_segments_written", untouched ? 0 : 1, "count");

        bench::Stopwatch first;
        const auto lent = index.search_index(root);
        bench::figure("content_index_search_index_first_open", first.ms(), "ms");
        if (!lent) std::fprintf(stderr, "no index was lent\n");
        std::vector<double> again;
        for (int i = 0; i < 2000; ++i) {
            bench::Stopwatch watch;
            const auto kept = index.search_index(root);
            again.push_back(watch.us());
        }
        bench::figure("content_index_search_index_kept", bench::median(again), "us");

        segment_figures(tables, index);
    }
    fs::remove_all(work, ec);
    return 0;
}
