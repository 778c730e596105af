// Links: zun_app_search_panel
// The find-in-files worker over a real source tree ($ZUN_BENCH_CORPUS, the
// Linux tree), warm: from queueing `start` on the worker's thread to the
// finish report arriving on the main thread, whose receivers drop every
// batch, beside a bare editor::file_search over the same table snapshot
// with the same options, and ripgrep over the same folder (rules that leave
// nothing out on both sides). Then a case-sensitive refinement of a
// case-insensitive run against the full runs, and the engine alone over the
// refinement's file list. Times are the median of seven runs after one
// warm-up.
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/search_panel/extract/extraction_journal.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/search/file_search.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;
using zun_app::FindInFilesWorker;

constexpr int kRounds = 7;

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

double time_rg(const fs::path& root, const std::string& pattern, bool ignore_case) {
    const std::string command = "rg --no-ignore --hidden --no-config -F -n " + std::string(ignore_case ? "-i " : "") +
                                "-e " + quoted(pattern) + " " + quoted(root.string()) + " >/dev/null";
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        bench::Stopwatch watch;
        if (std::system(command.c_str()) < 0) return 0;
        if (i > 0) times.push_back(watch.ms());
    }
    return bench::median(times);
}

// The options the worker gives the engine.
editor::FileSearchOptions worker_options(bool match_case) {
    editor::FileSearchOptions o;
    o.search = {match_case, false, false};
    o.max_file_bytes = 4'194'304;
    o.max_rich_bytes = 67'108'864;
    o.part_bytes = 4'194'304;
    return o;
}

// The worker on its own thread; the main thread drops what it sends.
class WorkerRig {
public:
    explicit WorkerRig(editor::PluginManager& plugins, zun_app::ExtractionJournal& journal)
        : worker_(plugins, journal) {
        worker_.moveToThread(&thread_);
        thread_.start();
        QObject::connect(&worker_, &FindInFilesWorker::filesMatched, &receiver_,
                         [this](quint64, const QList<zun_app::MatchedFile>& files) { batches_ += files.size(); });
        QObject::connect(&worker_, &FindInFilesWorker::scanFinished, &receiver_,
                         [this](quint64, qint64, int, qint64 matches, bool, const QString& note) {
                             matches_ = matches;
                             note_ = note;
                             done_ = true;
                         });
    }
    ~WorkerRig() {
        thread_.quit();
        thread_.wait();
    }

    // Milliseconds from queueing the start to receiving its finish.
    double run(const FindInFilesWorker::Root& root, const QString& query, bool match_case) {
        done_ = false;
        const quint64 epoch = ++epoch_;
        worker_.want(epoch);
        bench::Stopwatch watch;
        QMetaObject::invokeMethod(&worker_, [this, root, query, match_case, epoch] {
            worker_.start({root}, query, match_case, false, false, epoch);
        });
        while (!done_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return watch.ms();
    }
    qint64 matches() const { return matches_; }
    const QString& note() const { return note_; }

private:
    FindInFilesWorker worker_;
    QThread thread_;
    QObject receiver_;
    quint64 epoch_ = 0;
    bool done_ = false;
    qint64 matches_ = 0;
    qint64 batches_ = 0;
    QString note_;
};

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const fs::path corpus = bench::corpus_dir("find_worker_bench");
    if (corpus.empty()) return 0;
    const editor::RootRules everything;
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};
    editor::ScanResult scanned = editor::scan_tree(corpus, everything, nullptr, 0, progress, cancel);
    if (scanned.status != editor::kScanDone) {
        std::fprintf(stderr, "find_worker_bench: scan failed: %s\n", scanned.error.c_str());
        return 1;
    }
    FindInFilesWorker::Root root;
    root.path = QFile::decodeName(QByteArray::fromStdString(corpus.string()));
    root.rules = std::make_shared<const editor::RootRules>();
    root.snapshot.table = std::make_shared<const editor::FileTable>(std::move(*scanned.table));

    editor::PluginManager plugins;
    const QTemporaryDir journal_dir;
    zun_app::ExtractionJournal journal(journal_dir.path());
    WorkerRig rig(plugins, journal);
    const bool rg = std::system("command -v rg >/dev/null 2>&1") == 0;

    struct Query {
        const char* name;
        const char* pattern;
    };
    // The worker and the bare engine take turns, so that both meet the same
    // load on a shared machine.
    for (const Query& q : {Query{"rare", "fanotify_mark"}, Query{"common", "unsigned long"},
                           Query{"absent", "zun_absent_literal_38"}}) {
        const editor::FileSearchOptions o = worker_options(false);
        uint64_t bare_matches = 0;
        std::vector<double> bare_times, worker_times;
        for (int i = 0; i <= kRounds; ++i) {
            bare_matches = 0;
            bench::Stopwatch watch;
            editor::file_search(root.snapshot, q.pattern, o,
                                [&](editor::FileSearchResult r) { bare_matches += r.matches.size(); });
            const double bare = watch.ms();
            const double worker = rig.run(root, QString::fromUtf8(q.pattern), false);
            if (i == 0) continue;  // warm-up
            bare_times.push_back(bare);
            worker_times.push_back(worker);
        }
        const double worker = bench::median(worker_times);
        const double bare = bench::median(bare_times);
        const std::string base = std::string("worker_") + q.name;
        bench::figure((base + "_ms").c_str(), worker, "ms");
        bench::figure((base + "_bare_ms").c_str(), bare, "ms");
        bench::figure((base + "_ratio").c_str(), worker / bare, "x");
        bench::figure((base + "_matches").c_str(), double(rig.matches()), "matches");
        if (uint64_t(rig.matches()) != bare_matches || !rig.note().isEmpty()) {
            std::fprintf(stderr, "find_worker_bench: %s: %lld matches, bare %llu; note \"%s\"\n", q.pattern,
                         static_cast<long long>(rig.matches()), static_cast<unsigned long long>(bare_matches),
                         qPrintable(rig.note()));
        }
        if (rg) bench::figure((base + "_rg_ms").c_str(), time_rg(corpus, q.pattern, true), "ms");
    }

    // Refining: each case-sensitive run follows a case-insensitive one; a
    // full case-sensitive run (the same flags twice) takes turns with them.
    std::vector<double> full, refined, full_strict;
    qint64 refined_matches = 0;
    qint64 strict_matches = 0;
    for (int i = 0; i <= kRounds; ++i) {
        const double insensitive = rig.run(root, QStringLiteral("unsigned long"), false);
        const double strict = rig.run(root, QStringLiteral("unsigned long"), true);
        refined_matches = rig.matches();
        rig.run(root, QStringLiteral("unsigned long"), true);
        const double again = rig.run(root, QStringLiteral("unsigned long"), true);
        strict_matches = rig.matches();
        if (i == 0) continue;
        full.push_back(insensitive);
        refined.push_back(strict);
        full_strict.push_back(again);
    }
    // What the refinement reads: the files of the case-insensitive run.
    std::vector<fs::path> matched;
    uint64_t matched_bytes = 0;
    editor::file_search(root.snapshot, "unsigned long", worker_options(false), [&](editor::FileSearchResult r) {
        matched_bytes += r.size;
        matched.emplace_back(r.path);
    });
    // The engine alone over that list, case-sensitive: the floor of any
    // refinement.
    std::vector<double> bare_refined;
    for (int i = 0; i <= kRounds; ++i) {
        bench::Stopwatch watch;
        editor::file_search(matched, "unsigned long", worker_options(true), [](editor::FileSearchResult) {});
        if (i > 0) bare_refined.push_back(watch.ms());
    }
    uint64_t all_bytes = 0;
    for (const uint64_t size : root.snapshot.table->data.file_size) all_bytes += size;
    bench::figure("worker_refine_ms", bench::median(refined), "ms");
    bench::figure("worker_refine_full_ms", bench::median(full), "ms");
    bench::figure("worker_refine_ratio", bench::median(refined) / bench::median(full), "x");
    bench::figure("worker_refine_strict_full_ms", bench::median(full_strict), "ms");
    bench::figure("worker_refine_bare_ms", bench::median(bare_refined), "ms");
    bench::figure("worker_refine_bare_ratio", bench::median(bare_refined) / bench::median(full), "x");
    bench::figure("worker_refine_files", double(matched.size()), "files");
    bench::figure("worker_refine_bytes_share", double(matched_bytes) / double(all_bytes), "x");
    bench::figure("worker_refine_matches", double(refined_matches), "matches");
    if (refined_matches != strict_matches) {
        std::fprintf(stderr, "find_worker_bench: the refinement found %lld matches, a full run %lld\n",
                     static_cast<long long>(refined_matches), static_cast<long long>(strict_matches));
    }
    return 0;
}
