// The folder scan, the rescan and the table file over a real source tree
// ($ZUN_BENCH_CORPUS, the Linux tree that scripts/bench prepares), with a warm
// page cache: times are the median of three runs after one warm-up.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/table/file_table_file.h"

namespace {

namespace fs = std::filesystem;

using bench::median;

template <class T>
uint64_t capacity_bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

uint64_t table_bytes(const editor::FileTable& t) {
    const editor::FileTableData& d = t.data;
    uint64_t bytes = sizeof(t) + capacity_bytes(d.dir_parent) + capacity_bytes(d.dir_name_offset) +
                     capacity_bytes(d.dir_name_length) + capacity_bytes(d.file_dir) + capacity_bytes(d.file_name_offset) +
                     capacity_bytes(d.file_name_length) + capacity_bytes(d.file_size) + capacity_bytes(d.file_mtime) +
                     d.names.capacity() + capacity_bytes(t.dir_first_file) + t.file_count() + sizeof(uint64_t);
    bytes += capacity_bytes(t.dir_paths);
    for (const std::string& p : t.dir_paths) bytes += p.capacity() > 15 ? p.capacity() + 1 : 0;
    return bytes;
}

// Polls the heap while `work` runs; the highest reading above the start.
template <class F>
uint64_t peak_heap_during(F&& work) {
    const uint64_t start = bench::heap_in_use();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> peak{start};
    std::thread sampler([&] {
        while (!done.load()) {
            const uint64_t now = bench::heap_in_use();
            if (now > peak.load()) peak.store(now);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    work();
    done = true;
    sampler.join();
    return peak.load() > start ? peak.load() - start : 0;
}

}  // namespace

int main() {
    const fs::path root = bench::corpus_dir("file_table_bench");
    if (root.empty()) return 0;
    const editor::RootRules everything;  // nothing excluded: the whole tree
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};

    editor::ScanResult first = editor::scan_tree(root, everything, nullptr, 0, progress, cancel);  // warm-up
    if (first.status != editor::kScanDone) {
        std::fprintf(stderr, "file_table_bench: scan failed: %s\n", first.error.c_str());
        return 1;
    }
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch watch;
        editor::ScanResult r = editor::scan_tree(root, everything, nullptr, 0, progress, cancel);
        times.push_back(watch.ms());
    }
    const editor::FileTable& table = *first.table;
    bench::figure("scan_tree_ms", median(times), "ms");
    bench::figure("scan_tree_files", static_cast<double>(table.file_count()), "files");
    bench::figure("scan_tree_folders", static_cast<double>(table.dir_count()), "folders");
    bench::figure("scan_tree_workers", editor::default_worker_threads(), "threads");

    times.clear();
    bool changed = true;
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch watch;
        const editor::ScanResult r = editor::scan_tree(root, everything, &table, 0, progress, cancel);
        times.push_back(watch.ms());
        changed = changed && r.changed;
    }
    bench::figure("rescan_ms", median(times), "ms");
    bench::figure("rescan_changed", changed ? 1 : 0, "bool");

    times.clear();
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch watch;
        const editor::ScanResult r = editor::scan_tree(root, editor::default_root_rules(), nullptr, 0, progress, cancel);
        times.push_back(watch.ms());
    }
    bench::figure("scan_tree_default_rules_ms", median(times), "ms");

    const uint64_t bytes = table_bytes(table);
    bench::figure("table_bytes_per_file", static_cast<double>(bytes) / static_cast<double>(table.file_count()),
                  "bytes");
    const uint64_t peak = peak_heap_during([&] {
        const editor::ScanResult r = editor::scan_tree(root, everything, nullptr, 0, progress, cancel);
    });
    bench::figure("scan_peak_heap", static_cast<double>(peak) / (1 << 20), "MiB");
    bench::figure("table_heap", static_cast<double>(bytes) / (1 << 20), "MiB");

    const fs::path file = bench::data_dir() / "linux.zunftab";
    const uint64_t stamp = everything.fingerprint;
    times.clear();
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch watch;
        if (!editor::save_file_table(table, root.string(), stamp, file)) {
            std::fprintf(stderr, "file_table_bench: save failed\n");
            return 1;
        }
        times.push_back(watch.ms());
    }
    bench::figure("table_file_save_ms", median(times), "ms");
    bench::figure("table_file_bytes", static_cast<double>(fs::file_size(file)), "bytes");
    times.clear();
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch watch;
        const std::optional<editor::FileTable> loaded = editor::load_file_table(file, root.string(), stamp, root);
        times.push_back(watch.ms());
        if (!loaded || loaded->file_count() != table.file_count()) {
            std::fprintf(stderr, "file_table_bench: load failed\n");
            return 1;
        }
    }
    bench::figure("table_file_load_ms", median(times), "ms");
    return 0;
}
