// Applying watched changes and merging overlays over the table of a real
// source tree ($ZUN_BENCH_CORPUS, the Linux tree that scripts/bench
// prepares). The changes are made in a hard-linked copy of the tree in the
// bench data folder; files are replaced, never written through their links,
// so the tree itself is never touched.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor/workspace/overlay/apply_changes.h"
#include "editor/workspace/overlay/overlay_merge.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"

namespace {

namespace fs = std::filesystem;

using bench::median;

// Replaces the file by a new one (a new inode), as an editor's save does.
void replace_file(const fs::path& path, const std::string& bytes) {
    const fs::path temp = path.string() + ".bench-tmp";
    std::ofstream(temp, std::ios::binary) << bytes;
    fs::rename(temp, path);
}

}  // namespace

int main() {
    const char* corpus = std::getenv("ZUN_BENCH_CORPUS");
    if (corpus == nullptr || *corpus == '\0' || !fs::is_directory(corpus)) {
        std::fprintf(stderr, "overlay_bench: no corpus folder (set ZUN_BENCH_CORPUS)\n");
        return 0;
    }
    const fs::path copy = bench::data_dir() / "overlay-links";
    fs::remove_all(copy);
    const std::string command = "cp -al '" + std::string(corpus) + "' '" + copy.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "overlay_bench: %s failed\n", command.c_str());
        return 1;
    }

    const editor::RootRules everything;
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};
    editor::ScanResult scanned = editor::scan_tree(copy, everything, nullptr, 0, progress, cancel);
    if (scanned.status != editor::kScanDone) {
        std::fprintf(stderr, "overlay_bench: scan failed: %s\n", scanned.error.c_str());
        return 1;
    }
    editor::FileTableSnapshot snapshot;
    snapshot.table = std::make_shared<const editor::FileTable>(std::move(*scanned.table));
    const editor::FileTable& table = *snapshot.table;

    std::vector<double> times;
    const std::string edited = "kernel/sched/core.c";
    for (int run = 0; run < 5; ++run) {
        replace_file(copy / edited, "edited " + std::to_string(run) + "\n");
        bench::Stopwatch watch;
        const editor::ApplyResult r = editor::apply_changes(snapshot, everything, {edited}, cancel);
        times.push_back(watch.ms());
        if (r.status != editor::ApplyStatus::Applied || !r.changed) {
            std::fprintf(stderr, "overlay_bench: the edit was not applied\n");
            return 1;
        }
    }
    bench::figure("apply_one_edited_file_ms", median(times), "ms");

    times.clear();
    for (int run = 0; run < 5; ++run) {
        const std::string folder = "drivers/zun-bench-new-" + std::to_string(run);
        fs::create_directories(copy / folder);
        for (int k = 0; k < 1000; ++k) {
            std::ofstream(copy / folder / ("file-" + std::to_string(k) + ".c")) << "int x" << k << ";\n";
        }
        bench::Stopwatch watch;
        const editor::ApplyResult r = editor::apply_changes(snapshot, everything, {folder}, {folder}, cancel);
        times.push_back(watch.ms());
        if (r.status != editor::ApplyStatus::Applied || !r.changed ||
            r.overlay->dirs.back().path != folder || r.overlay->file_count() < 1000) {
            std::fprintf(stderr, "overlay_bench: the new folder was not applied\n");
            return 1;
        }
        fs::remove_all(copy / folder);
    }
    bench::figure("apply_new_folder_1000_files_ms", median(times), "ms");

    // An overlay that supersedes whole folders until it lists 10,000 files.
    std::vector<uint32_t> hidden;
    std::vector<editor::OverlayDir> dirs;
    uint64_t files = 0;
    for (size_t d = 1; d < table.dir_count() && files < 10000; ++d) {
        editor::OverlayDir od{table.dir_paths[d], {}};
        for (uint64_t f = table.dir_first_file[d]; f < table.dir_first_file[d + 1]; ++f) {
            od.files.push_back({std::string(table.file_name(f)), table.data.file_size[f] + 1, table.data.file_mtime[f]});
        }
        files += od.files.size();
        hidden.push_back(static_cast<uint32_t>(d));
        dirs.push_back(std::move(od));
    }
    snapshot.overlay = std::make_shared<const editor::FileTableOverlay>(hidden, dirs, std::vector<uint8_t>{});
    times.clear();
    for (int run = 0; run < 5; ++run) {
        bench::Stopwatch watch;
        const std::optional<editor::FileTable> merged = editor::merge(snapshot);
        times.push_back(watch.ms());
        if (!merged || merged->file_count() != table.file_count()) {
            std::fprintf(stderr, "overlay_bench: the merge failed\n");
            return 1;
        }
    }
    bench::figure("merge_overlay_files", static_cast<double>(files), "files");
    bench::figure("merge_10000_file_overlay_ms", median(times), "ms");
    bench::figure("table_files", static_cast<double>(table.file_count()), "files");

    fs::remove_all(copy);
    return 0;
}
