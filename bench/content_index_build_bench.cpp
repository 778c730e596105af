// The content index over a real source tree ($ZUN_BENCH_CORPUS, the Linux
// tree), with the service's options and a warm page cache: a fresh build
// (time, pairs, segments, size on disk, peak pair memory), an incremental
// build over the unchanged table, the first query of a table (its table
// match), and literal searches with the index against the same searches
// without it and against ripgrep. When codesearch's cindex is installed its
// index is built beside ours for size and time.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor/workspace/index/build_content_index.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/search_index.h"
#include "editor/workspace/index/select_files.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/search/file_search.h"

namespace {

namespace fs = std::filesystem;
using namespace editor::cidx;

using bench::median;

uint64_t folder_bytes(const fs::path& dir) {
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec)) total += e.file_size(ec);
    return total;
}

bool have(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a shell command with its output read through a pipe; milliseconds.
double timed_pipe(const std::string& cmd) {
    bench::Stopwatch watch;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    char buffer[65536];
    while (std::fread(buffer, 1, sizeof buffer, p) > 0) {
    }
    ::pclose(p);
    return watch.ms();
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

struct Query {
    const char* name;
    const char* literal;
    bool case_sensitive;
};

uint64_t search(const editor::FileTable& table, const Query& q, std::shared_ptr<const std::vector<bool>> mask,
                StoredTextProvider stored) {
    editor::FileSearchOptions options;
    options.search.case_sensitive = q.case_sensitive;
    options.row_mask = std::move(mask);
    options.stored_text = std::move(stored);
    uint64_t files = 0;
    editor::file_search(table, q.literal, options, [&](editor::FileSearchResult) { ++files; });
    return files;
}

}  // namespace

int main() {
    const fs::path root = bench::corpus_dir("content_index_build_bench");
    if (root.empty()) return 0;
    const editor::RootRules rules;  // nothing excluded: the whole tree
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};
    editor::ScanResult scanned = editor::scan_tree(root, rules, nullptr, 0, progress, cancel);
    if (!scanned.table) {
        std::fprintf(stderr, "content_index_build_bench: scan failed: %s\n", scanned.error.c_str());
        return 1;
    }
    const auto table = std::make_shared<const editor::FileTable>(std::move(*scanned.table));
    bench::figure("index_table_files", static_cast<double>(table->file_count()), "files");

    // Warm the page cache (and the table's verdicts, as a first search would).
    search(*table, {"warm", "zzzz_warm_up_zzzz", true}, nullptr, {});

    const fs::path dir = bench::data_dir() / "linux-bench.zuncidx";
    std::error_code ec;
    fs::remove_all(dir, ec);
    BuildOptions options;
    options.dir = dir;
    options.binding = {"bench", rules.fingerprint, 4194304};
    uint64_t peak = 0;
    options.peak_memory = &peak;
    lower_current_thread_priority();

    bench::Stopwatch watch;
    const editor::FileTableSnapshot snapshot{table, nullptr};
    const BuildResult built = build_content_index(snapshot, options);
    const double build_s = watch.seconds();
    if (built.outcome != BuildOutcome::Finished) {
        std::fprintf(stderr, "content_index_build_bench: build ended \"%s\" %s\n", outcome_text(built.outcome),
                     built.error.c_str());
        return 1;
    }
    OpenIndex opened = OpenIndex::open(dir, options.binding);
    RootStats stats = built.stats;
    fill_sizes(opened.views(), stats);
    bench::figure("index_build", build_s, "s");
    bench::figure("index_pairs", static_cast<double>(stats.pairs) / 1e6, "M");
    bench::figure("index_segments", static_cast<double>(stats.segments), "segments");
    bench::figure("index_files_indexed", static_cast<double>(stats.indexed), "files");
    bench::figure("index_disk", static_cast<double>(folder_bytes(dir)) / 1e6, "MB");
    bench::figure("index_peak_pair_memory", static_cast<double>(peak) / (1 << 20), "MiB");

    watch.restart();
    const BuildResult again = build_content_index(snapshot, options);
    bench::figure("index_incremental_unchanged", watch.ms(), "ms");
    if (again.outcome != BuildOutcome::Finished) std::fprintf(stderr, "incremental build: %s\n", outcome_text(again.outcome));

    if (have("cindex")) {
        const fs::path cs = bench::data_dir() / "linux-bench.csearchindex";
        fs::remove(cs, ec);
        const std::string cmd = "CSEARCHINDEX=" + quoted(cs.string()) + " cindex " + quoted(root.string()) + " 2>&1";
        const double ms = timed_pipe(cmd);
        bench::figure("cindex_build", ms / 1e3, "s");
        bench::figure("cindex_disk", static_cast<double>(fs::file_size(cs, ec)) / 1e6, "MB");
    }

    auto index = std::make_shared<const SearchIndex>(std::move(opened));
    watch.restart();
    const auto match = index->match_for(table, nullptr);
    bench::figure("index_first_query_table_match", watch.ms(), "ms");

    const std::vector<Query> queries = {
        {"rare", "sched_clock_stable", true},
        {"absent", "zqxjv_no_such_literal", true},
        {"common", "return", true},
        {"case_insensitive", "MUTEX_LOCK", false},
    };
    const bool rg = have("rg");
    for (const Query& q : queries) {
        std::vector<double> with, select, without, ripgrep;
        uint64_t files_with = 0, files_without = 0;
        for (int run = 0; run < 3; ++run) {
            watch.restart();
            const auto m = index->match_for(table, nullptr);
            const auto s = select_files(index->index(), *m, *table, q.literal, {}, nullptr);
            select.push_back(watch.ms());
            if (s) {
                files_with = search(*table, q, std::make_shared<const std::vector<bool>>(s->search),
                                    stored_texts(index, m, std::make_shared<const std::vector<bool>>(s->vouched)));
            } else {
                files_with = search(*table, q, nullptr, {});
            }
            with.push_back(watch.ms());
            watch.restart();
            files_without = search(*table, q, nullptr, {});
            without.push_back(watch.ms());
            if (rg)
                ripgrep.push_back(timed_pipe(std::string("rg --no-ignore --hidden -F -n ") +
                                             (q.case_sensitive ? "" : "-i ") + "-- " + quoted(q.literal) + " " +
                                             quoted(root.string())));
        }
        const std::string base = std::string("index_query_") + q.name;
        bench::figure((base + "_with_index").c_str(), median(with), "ms");
        bench::figure((base + "_select_files").c_str(), median(select), "ms");
        bench::figure((base + "_without_index").c_str(), median(without), "ms");
        if (rg) bench::figure((base + "_ripgrep").c_str(), median(ripgrep), "ms");
        bench::figure((base + "_files").c_str(), static_cast<double>(files_with), "files");
        if (files_with != files_without)
            std::fprintf(stderr, "%s: %llu files with the index, %llu without\n", q.name,
                         static_cast<unsigned long long>(files_with), static_cast<unsigned long long>(files_without));
    }
    fs::remove_all(dir, ec);
    return 0;
}
