// The file table service over a real source tree ($ZUN_BENCH_CORPUS, the
// Linux tree that scripts/bench prepares) with a warm page cache, each
// figure beside the engine call it wraps, in the same run:
// - cold: set_roots to reconcileFinished against scan_tree run directly (the
//   service starts the folder's watcher before it scans, so the watcher's
//   start is shown beside them), and the inline save against
//   save_file_table;
// - warm (table stored): the table in snapshot(), the rescan (the check job,
//   from the end of the load to its own end) against a direct rescan, and
//   how many tables were written (none);
// - GUI thread: query times and the gaps a 10 ms timer sees during those
//   checks;
// - 20,000 files touched over 2 s and 60,000 at once, in a scratch folder;
// - shutdown with ten owed writes of one second each.
// Generated files go to a scratch folder under the bench data folder, removed
// at the end.
// Links: zun_app_projects
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/projects/services/file_table_service.h"
#include "app/projects/services/file_table_service_probe.h"
#include "app/projects/services/native_path.h"
#include "bench_support.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/table/file_table_file.h"
#include "editor/workspace/watch/dir_watcher.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zun_app::FileTableService;
using zun_app::FileTableServiceProbe;
using bench::median;

QString qpath(const fs::path& p) { return QFile::decodeName(p.c_str()); }

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A 10 ms timer on the GUI thread that also asks the service what the find
// panel and the status segment ask: the longest gap between its ticks, and
// every query's time.
class GuiProbe {
public:
    GuiProbe(const FileTableService& service, QString root) : service_(service), root_(std::move(root)) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        last_ = Clock::now();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double max_gap_ms() const { return max_gap_ms_; }
    double query_p99_us() const {
        if (queries_us_.empty()) return 0;
        std::vector<double> sorted = queries_us_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    size_t queries() const { return queries_us_.size(); }

private:
    void tick() {
        const auto now = Clock::now();
        max_gap_ms_ = std::max(max_gap_ms_, ms_between(last_, now));
        last_ = now;
        for (int i = 0; i < 3; ++i) {
            const auto begin = Clock::now();
            const editor::FileTableSnapshot snapshot = service_.snapshot(root_);
            const FileTableService::Progress progress = service_.progress();
            const std::vector<std::string> pending = service_.pending_changes(root_);
            const bool watched = service_.is_watched(root_);
            queries_us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
            sink_ += (snapshot.table ? 1 : 0) + progress.files_done + pending.size() + (watched ? 1 : 0);
        }
    }

    const FileTableService& service_;
    QString root_;
    QTimer timer_;
    Clock::time_point last_;
    double max_gap_ms_ = 0;
    std::vector<double> queries_us_;
    uint64_t sink_ = 0;
};

// Every job the worker ran, with its end time.
struct JobTimes {
    std::mutex mutex;
    std::vector<std::pair<FileTableService::JobKind, Clock::time_point>> done;

    std::function<void(FileTableService::JobKind, const QString&)> seam() {
        return [this](FileTableService::JobKind kind, const QString&) {
            std::lock_guard lock(mutex);
            done.emplace_back(kind, Clock::now());
        };
    }
    std::vector<Clock::time_point> of(FileTableService::JobKind kind) {
        std::lock_guard lock(mutex);
        std::vector<Clock::time_point> out;
        for (const auto& [k, t] : done)
            if (k == kind) out.push_back(t);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex);
        done.clear();
    }
};

// Registers `root` and runs the event loop until its first check ended; the
// time from set_roots to reconcileFinished in ms.
double register_and_check(FileTableService& service, const QObject& owner, const FileTableService::Root& root) {
    bool finished = false;
    Clock::time_point end;
    const auto connection = QObject::connect(&service, &FileTableService::reconcileFinished, [&](const QString& r) {
        if (r != root.folder) return;
        end = Clock::now();
        finished = true;
    });
    const auto begin = Clock::now();
    service.set_roots(&owner, {root});
    bench::pump_until([&] { return finished; }, 600'000);
    QObject::disconnect(connection);
    return ms_between(begin, end);
}

// "<prefix><n><suffix>", built by appending (GCC 12 warns wrongly about
// a literal plus a temporary string).
std::string numbered(const char* prefix, int n, const char* suffix = "") {
    std::string out(prefix);
    out.append(std::to_string(n)).append(suffix);
    return out;
}

void touch(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// One appended byte through a plain descriptor, the cheapest real change.
void append_byte(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, "z", 1);
    ::close(fd);
}

// The size the snapshot shows for `dir`/`name` (overlay first), or -1.
int64_t shown_size(const editor::FileTableSnapshot& s, const std::string& dir, const std::string& name) {
    if (s.overlay) {
        for (const editor::OverlayDir& d : s.overlay->dirs) {
            if (d.path != dir) continue;
            for (const editor::OverlayFile& f : d.files)
                if (f.name == name) return static_cast<int64_t>(f.size);
        }
    }
    return -1;
}

void cold_and_warm(const fs::path& corpus, const fs::path& scratch) {
    const editor::RootRules& rules = editor::default_root_rules();
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};
    editor::ScanResult warmup = editor::scan_tree(corpus, rules, nullptr, 0, progress, cancel);
    if (warmup.status != editor::kScanDone) {
        std::fprintf(stderr, "file_table_service_bench: the scan failed: %s\n", warmup.error.c_str());
        return;
    }
    const editor::FileTable& table = *warmup.table;

    const FileTableService::Root root{qpath(corpus), QString(), nullptr};
    const QString table_file = FileTableService::table_file_for(root);
    const std::string key = FileTableService::table_key_for(root).toStdString();

    std::vector<double> scans, rescans, saves, watch_starts, colds, inline_saves, warm_tables, warm_rescans,
        warm_totals;
    double gap_ms = 0;
    double p99_us = 0;
    size_t queries = 0;
    int warm_writes = 0;
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch direct;
        editor::ScanResult scanned = editor::scan_tree(corpus, rules, nullptr, 0, progress, cancel);
        scans.push_back(direct.ms());
        direct.restart();
        editor::ScanResult rescanned = editor::scan_tree(corpus, rules, &*scanned.table, 0, progress, cancel);
        rescans.push_back(direct.ms());
        direct.restart();
        editor::save_file_table(table, key, rules.fingerprint, scratch / "direct.zunftab");
        saves.push_back(direct.ms());
        direct.restart();
        {
            std::shared_ptr<const editor::RootRules> shared(&rules, [](const editor::RootRules*) {});
            auto watcher = editor::DirWatcher::start(corpus, shared, [](editor::DirWatcher::Batch) {}, nullptr);
            watch_starts.push_back(direct.ms());
        }

        // Cold: nothing stored.
        QFile::remove(table_file);
        double inline_ms = 0;
        FileTableService::Seams seams;
        seams.save_table = [&](const FileTableService::Root& r, const editor::FileTable& t, uint64_t stamp) {
            bench::Stopwatch write;
            const bool ok = FileTableService::write_table(r, t, stamp);
            inline_ms = write.ms();
            return ok;
        };
        {
            FileTableService service(seams);
            QObject window;
            GuiProbe probe(service, root.folder);
            probe.start();
            colds.push_back(register_and_check(service, window, root));
            probe.stop();
            inline_saves.push_back(inline_ms);
            gap_ms = std::max(gap_ms, probe.max_gap_ms());
            p99_us = std::max(p99_us, probe.query_p99_us());
            queries += probe.queries();
        }

        // Warm: the table is stored.
        JobTimes warm_jobs;
        FileTableService::Seams counting;
        counting.job_done = warm_jobs.seam();
        counting.save_table = [&](const FileTableService::Root& r, const editor::FileTable& t, uint64_t stamp) {
            ++warm_writes;
            return FileTableService::write_table(r, t, stamp);
        };
        FileTableService service(counting);
        QObject window;
        bool finished = false;
        Clock::time_point end;
        QObject::connect(&service, &FileTableService::reconcileFinished, [&] {
            end = Clock::now();
            finished = true;
        });
        const auto begin = Clock::now();
        service.set_roots(&window, {root});
        while (!service.snapshot(root.folder).table) std::this_thread::sleep_for(std::chrono::microseconds(200));
        warm_tables.push_back(ms_between(begin, Clock::now()));
        bench::pump_until([&] { return finished; }, 600'000);
        // The rescan is the check job itself, which runs once the load (the
        // table read, then the watcher's start) is done.
        const auto loads = warm_jobs.of(FileTableService::JobKind::Load);
        const auto checks = warm_jobs.of(FileTableService::JobKind::Reconcile);
        if (!loads.empty() && !checks.empty()) warm_rescans.push_back(ms_between(loads.front(), checks.front()));
        warm_totals.push_back(ms_between(begin, end));
    }
    std::error_code ec;
    const double table_bytes = static_cast<double>(fs::file_size(zun_app::native_path(table_file), ec));

    bench::figure("files", static_cast<double>(table.file_count()), "files");
    bench::figure("scan_tree_ms", median(scans), "ms");
    bench::figure("watcher_start_ms", median(watch_starts), "ms");
    bench::figure("cold_set_roots_to_reconcile_finished_ms", median(colds), "ms");
    bench::figure("cold_ratio", median(colds) / median(scans), "x (target <= 1.1)");
    bench::figure("cold_ratio_to_scan_and_watcher_start", median(colds) / (median(scans) + median(watch_starts)), "x");
    bench::figure("save_file_table_ms", median(saves), "ms");
    bench::figure("inline_save_ms", median(inline_saves), "ms");
    bench::figure("save_ratio", median(inline_saves) / median(saves), "x (target <= 1.1)");
    bench::figure("table_file_size", table_bytes / (1 << 20), "MiB");
    bench::figure("warm_table_in_snapshot_ms", median(warm_tables), "ms (target <= 100)");
    bench::figure("direct_rescan_ms", median(rescans), "ms");
    bench::figure("warm_rescan_ms", median(warm_rescans), "ms");
    bench::figure("warm_rescan_ratio", median(warm_rescans) / median(rescans), "x (target <= 1.1)");
    bench::figure("warm_set_roots_to_reconcile_finished_ms", median(warm_totals), "ms");
    bench::figure("written", warm_writes, "tables (target 0)");
    bench::figure("gui_query_p99_us", p99_us, "us (target <= 1000)");
    bench::figure("gui_queries", static_cast<double>(queries), "queries");
    bench::figure("gui_timer_max_gap_ms", gap_ms, "ms (target <= 50)");
    QFile::remove(table_file);
}

// 20,000 files touched over 2 s, then 60,000 at once.
void bursts(const fs::path& scratch) {
    const fs::path tree = scratch / "burst";
    constexpr int kDirs = 60;
    constexpr int kPerDir = 1000;
    std::vector<fs::path> files;
    for (int d = 0; d < kDirs; ++d) {
        const fs::path dir = tree / numbered("d", d);
        fs::create_directories(dir);
        for (int f = 0; f < kPerDir; ++f) {
            files.push_back(dir / numbered("f", f, ".txt"));
            touch(files.back(), "x");
        }
    }
    JobTimes jobs;
    FileTableService::Seams seams;
    seams.job_done = jobs.seam();
    FileTableService service(seams);
    QObject window;
    const FileTableService::Root root{qpath(tree), QString(), nullptr};
    register_and_check(service, window, root);
    GuiProbe probe(service, root.folder);
    probe.start();

    // 20,000 touches spread evenly over 2 s; the last one grows its file.
    // The touches come from a thread of their own; the GUI thread runs its
    // event loop meanwhile, as in the program.
    jobs.clear();
    constexpr int kTouched = 20'000;
    std::atomic<bool> touched{false};
    Clock::time_point last_touch;
    std::thread toucher([&] {
        const auto begin = Clock::now();
        for (int i = 0; i < kTouched; ++i) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(static_cast<int64_t>(i) * 2'000'000 / kTouched));
            touch(files[static_cast<size_t>(i)], i + 1 == kTouched ? "last" : "y");
        }
        last_touch = Clock::now();
        touched = true;
    });
    bench::pump_until([&] { return touched.load(); }, 60'000);
    toucher.join();
    const fs::path last = files[kTouched - 1];
    const std::string last_dir = last.parent_path().filename().string();
    const std::string last_name = last.filename().string();
    const int64_t grown = static_cast<int64_t>(fs::file_size(last));
    bench::pump_until([&] { return shown_size(service.snapshot(root.folder), last_dir, last_name) == grown; }, 60'000);
    const double lag_ms = ms_between(last_touch, Clock::now());
    bench::pump_until([&] { return FileTableServiceProbe::settle(service, std::chrono::milliseconds(50)); }, 10'000);
    const std::vector<Clock::time_point> applies = jobs.of(FileTableService::JobKind::Apply);
    size_t most_in_2s = 0;
    for (size_t i = 0; i < applies.size(); ++i) {
        size_t n = 0;
        for (size_t j = i; j < applies.size() && ms_between(applies[i], applies[j]) < 2000; ++j) ++n;
        most_in_2s = std::max(most_in_2s, n);
    }
    bench::figure("touched_over_2s", kTouched, "files");
    bench::figure("applies", static_cast<double>(applies.size()), "applies");
    bench::figure("most_applies_in_2s", static_cast<double>(most_in_2s), "applies (target <= 2)");
    bench::figure("last_change_in_snapshot_ms", lag_ms, "ms after the last touch (target <= 500)");

    // 60,000 at once: too many to apply one by one.
    jobs.clear();
    touched = false;
    // Four threads, so that all are touched before the watcher's next batch.
    std::atomic<int> touching{4};
    std::vector<std::thread> all;
    for (size_t part = 0; part < 4; ++part) {
        all.emplace_back([&, part] {
            for (size_t i = part; i < files.size(); i += 4) append_byte(files[i]);
            if (--touching == 0) touched = true;
        });
    }
    bench::pump_until([&] { return touched.load(); }, 120'000);
    for (std::thread& thread : all) thread.join();
    const auto checked = [&] { return !jobs.of(FileTableService::JobKind::Reconcile).empty(); };
    bench::pump_until(checked, 120'000);
    // Any batch still on its way arrives within the watcher's 0.3 s.
    bench::pump_until([&] { return false; }, 1500);
    bench::pump_until([&] { return FileTableServiceProbe::settle(service, std::chrono::milliseconds(50)); }, 10'000);
    probe.stop();
    bench::figure("touched_at_once", static_cast<double>(files.size()), "files");
    bench::figure("reconciles_after_burst",
                  static_cast<double>(jobs.of(FileTableService::JobKind::Reconcile).size()), "(target 1)");
    bench::figure("applies_after_burst", static_cast<double>(jobs.of(FileTableService::JobKind::Apply).size()),
                  "(target 0)");
    bench::figure("burst_gui_query_p99_us", probe.query_p99_us(), "us (target <= 1000)");
    bench::figure("burst_gui_timer_max_gap_ms", probe.max_gap_ms(), "ms (target <= 50)");
    service.shutdown();
    QFile::remove(FileTableService::table_file_for(root));
}

// Ten roots each owing a write that takes one second.
void slow_shutdown(const fs::path& scratch) {
    const fs::path base = scratch / "owed";
    fs::create_directories(base / "p/.zun");
    touch(base / "p/.zun/.zunproject", "{}\n");
    const QString project_file = qpath(base / "p/.zun/.zunproject");
    QList<FileTableService::Root> roots;
    for (int i = 0; i < 10; ++i) {
        const fs::path dir = base / "p" / numbered("r", i);
        fs::create_directories(dir);
        touch(dir / "a.txt", "a");
        roots.append(FileTableService::Root{qpath(dir), project_file, nullptr});
    }
    std::atomic<bool> slow{false};
    std::atomic<int> writes{0};
    FileTableService::Seams seams;
    seams.save_table = [&](const FileTableService::Root& r, const editor::FileTable& t, uint64_t stamp) {
        if (slow.load()) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ++writes;
        }
        return FileTableService::write_table(r, t, stamp);
    };
    FileTableService service(seams);
    QObject window;
    // One owner holds all ten: each set_roots call is its complete set.
    QSet<QString> checked;
    QObject::connect(&service, &FileTableService::reconcileFinished, [&](const QString& r) { checked.insert(r); });
    service.set_roots(&window, roots);
    bench::pump_until([&] { return checked.size() == roots.size(); }, 600'000);
    for (const FileTableService::Root& r : roots) service.snapshot(r.folder).table->set_verdict(0, editor::FileVerdict::Text);
    const FileTableService::Root gone{qpath(base / "p/gone"), project_file, nullptr};
    touch(zun_app::native_path(FileTableService::table_file_for(gone)), "t");
    slow = true;
    service.forget_project_folder(project_file, gone.folder);
    bench::Stopwatch watch;
    service.shutdown();
    const double ms = watch.ms();
    bench::figure("shutdown_with_ten_owed_1s_writes_ms", ms, "ms (target <= 3000 + one write)");
    bench::figure("shutdown_writes", writes.load(), "writes");
    bench::figure("shutdown_removal_done", fs::exists(zun_app::native_path(FileTableService::table_file_for(gone))) ? 0 : 1,
                  "(target 1)");
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus = bench::corpus_dir("file_table_service_bench");
    const fs::path scratch = bench::data_dir() / "file_table_service_bench";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "data");
    // The free folders' tables go to the scratch folder, not the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(qpath(scratch / "data")));
    bench::QtBenchApp app(argc, argv);
    if (!corpus.empty()) cold_and_warm(corpus, scratch);
    bursts(scratch);
    slow_shutdown(scratch);
    fs::remove_all(scratch);
    return 0;
}
