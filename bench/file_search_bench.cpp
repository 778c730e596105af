// Find in files over a real source tree ($ZUN_BENCH_CORPUS, the Linux tree),
// warm, against ripgrep in the same run when it is installed, with rules that
// exclude nothing on both sides: the table form (table scanned beforehand)
// and the folder form (walked on the spot, as ripgrep does) for rare, common,
// absent and case-insensitive literals and for regular expressions, each
// with the per-file match counts compared with ripgrep's; then a million
// matches delivered to a receiver that drops them. Times are the median of
// three runs after one warm-up.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "editor/workspace/search/file_search.h"

namespace {

namespace fs = std::filesystem;

using bench::median;

bool have_rg() { return std::system("command -v rg >/dev/null 2>&1") == 0; }

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the command and reads all of its output through a pipe; the output.
std::string read_command(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string rg_command(const fs::path& root, const std::string& pattern, bool ignore_case, bool regex,
                       const char* mode) {
    std::string c = "rg --no-ignore --hidden ";
    c += regex ? "" : "-F ";
    c += ignore_case ? "-i " : "";
    c += mode;
    c += " -e " + shell_quote(pattern) + " " + shell_quote(root.string());
    return c;
}

double time_rg(const fs::path& root, const std::string& pattern, bool ignore_case, bool regex) {
    const std::string command = rg_command(root, pattern, ignore_case, regex, "-n");
    read_command(command);
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        bench::Stopwatch watch;
        read_command(command);
        times.push_back(watch.ms());
    }
    return median(times);
}

struct Query {
    const char* name;
    std::string pattern;
    bool ignore_case;
    bool regex;
};

// Per-file match counts of one search.
// The folder form with rules that exclude nothing, as ripgrep's --no-ignore.
struct Folder {
    fs::path root;
    editor::RootRules rules;
};

editor::FileSearchOutcome search(const editor::FileTable& table, const std::string& pattern,
                                 const editor::FileSearchOptions& o, const editor::FileSearchReceiver& receive) {
    return editor::file_search(table, pattern, o, receive);
}
editor::FileSearchOutcome search(const Folder& folder, const std::string& pattern, const editor::FileSearchOptions& o,
                                 const editor::FileSearchReceiver& receive) {
    return editor::file_search(folder.root, folder.rules, pattern, o, receive);
}

template <class Source>
std::map<std::string, uint64_t> our_counts(const Source& source, const Query& q) {
    editor::FileSearchOptions o;
    o.search = {!q.ignore_case, false, q.regex};
    o.max_matches_per_file = 0;
    std::map<std::string, uint64_t> counts;
    search(source, q.pattern, o, [&](editor::FileSearchResult r) { counts[r.path] = r.matches.size(); });
    return counts;
}

std::map<std::string, uint64_t> rg_counts(const fs::path& root, const Query& q) {
    std::map<std::string, uint64_t> counts;
    const std::string out = read_command(rg_command(root, q.pattern, q.ignore_case, q.regex, "--count-matches"));
    size_t at = 0;
    while (at < out.size()) {
        size_t nl = out.find('\n', at);
        if (nl == std::string::npos) nl = out.size();
        const std::string line = out.substr(at, nl - at);
        const size_t colon = line.rfind(':');
        if (colon != std::string::npos) counts[fs::path(line.substr(0, colon)).generic_string()] =
            std::strtoull(line.c_str() + colon + 1, nullptr, 10);
        at = nl + 1;
    }
    return counts;
}

bool holds_nul(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char c;
    while (in.get(c))
        if (c == '\0') return true;
    return false;
}

template <class Source>
double time_ours(const Source& source, const Query& q, uint64_t* files = nullptr) {
    editor::FileSearchOptions o;
    o.search = {!q.ignore_case, false, q.regex};
    uint64_t n = 0;
    const editor::FileSearchReceiver receive = [&](editor::FileSearchResult) { ++n; };
    search(source, q.pattern, o, receive);
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        n = 0;
        bench::Stopwatch watch;
        search(source, q.pattern, o, receive);
        times.push_back(watch.ms());
    }
    if (files) *files = n;
    return median(times);
}

void million_matches() {
    const fs::path dir = bench::data_dir() / "file_search_million";
    std::error_code ec;
    if (!fs::exists(dir / "f999.txt", ec)) {
        fs::create_directories(dir);
        std::string text;
        for (int l = 0; l < 1000; ++l) text += "line " + std::to_string(l) + " holds the word match once\n";
        for (int f = 0; f < 1000; ++f) {
            std::ofstream out(dir / ("f" + std::to_string(f) + ".txt"), std::ios::binary);
            out << text;
        }
    }
    std::vector<fs::path> paths;
    for (int f = 0; f < 1000; ++f) paths.push_back(dir / ("f" + std::to_string(f) + ".txt"));
    const uint64_t before = uint64_t(bench::status_kib("VmRSS:"));
    uint64_t matches = 0;
    bench::Stopwatch watch;
    editor::file_search(paths, "match", editor::FileSearchOptions{},
                        [&](editor::FileSearchResult r) { matches += r.matches.size(); });
    const double ms = watch.ms();
    const uint64_t peak = uint64_t(bench::status_kib("VmHWM:"));
    bench::figure("million_matches_count", static_cast<double>(matches), "matches");
    bench::figure("million_matches_time", ms, "ms");
    bench::figure("million_matches_rss_growth", peak > before ? (peak - before) / 1024.0 : 0.0, "MiB");
}

}  // namespace

int main() {
    // The million-match figure first, while the process's peak is still low.
    million_matches();

    const fs::path root = bench::corpus_dir("file_search_bench");
    if (root.empty()) return 0;
    const editor::RootRules everything;
    editor::ScanProgress progress;
    std::atomic<bool> cancel{false};
    editor::ScanResult scanned = editor::scan_tree(root, everything, nullptr, 0, progress, cancel);
    if (scanned.status != editor::kScanDone) {
        std::fprintf(stderr, "file_search_bench: scan failed: %s\n", scanned.error.c_str());
        return 1;
    }
    const editor::FileTable& table = *scanned.table;
    bench::figure("search_threads", editor::automatic_search_threads(), "threads");
    const bool rg = have_rg();
    if (!rg) std::fprintf(stderr, "file_search_bench: ripgrep is not installed; no comparison\n");

    const Query queries[] = {
        {"rare", "fanotify_mark", false, false},
        {"common", "EXPORT_SYMBOL", false, false},
        {"absent", "zun_absent_literal_38", false, false},
        {"case_insensitive", "FANOTIFY", true, false},
        {"regex", "fanotify_\\w+_mark", false, true},
        {"regex_export", "EXPORT_SYMBOL_GPL\\(\\w+\\)", false, true},
        {"regex_alternation", "fanotify_mark|inotify_add_watch", true, true},
    };
    const Folder folder{root, everything};
    for (const Query& q : queries) {
        for (const bool by_table : {true, false}) {
            uint64_t files = 0;
            const double ours = by_table ? time_ours(table, q, &files) : time_ours(folder, q, &files);
            const std::string base = std::string(by_table ? "table_" : "folder_") + q.name;
            bench::figure((base + "_ms").c_str(), ours, "ms");
            bench::figure((base + "_files").c_str(), static_cast<double>(files), "files");
            if (!rg) continue;
            const double theirs = time_rg(root, q.pattern, q.ignore_case, q.regex);
            bench::figure((base + "_rg_ms").c_str(), theirs, "ms");
            bench::figure((base + "_ratio").c_str(), ours / theirs, "x");
            // Per-file match counts where both searched (files holding a NUL may
            // differ, and ripgrep leaves out linked files).
            const auto a = by_table ? our_counts(table, q) : our_counts(folder, q);
            const auto b = rg_counts(root, q);
            uint64_t differ = 0;
            for (const auto& [path, n] : b) {
                const auto it = a.find(path);
                if ((it == a.end() || it->second != n) && !holds_nul(path)) {
                    if (++differ <= 3)
                        std::fprintf(stderr, "file_search_bench: %s: %llu matches, ripgrep %llu\n", path.c_str(),
                                     static_cast<unsigned long long>(it == a.end() ? 0 : it->second),
                                     static_cast<unsigned long long>(n));
                }
            }
            for (const auto& [path, n] : a)
                // ripgrep does not follow links; the table lists linked files.
                if (!b.count(path) && !holds_nul(path) && !fs::is_symlink(path)) {
                    if (++differ <= 3)
                        std::fprintf(stderr, "file_search_bench: %s: ripgrep found nothing\n", path.c_str());
                }
            bench::figure((base + "_count_mismatches").c_str(), static_cast<double>(differ), "files");
        }
    }
    return 0;
}
