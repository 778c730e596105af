// Text search speeds: literal search over a memory-mapped 1 GiB document
// (case-sensitive and ASCII case-insensitive, with the heap the search adds),
// and regular-expression search over 100 MB of 80-byte lines.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "editor/buffer/piece_table.h"
#include "editor/search/search_engine.h"

namespace {

constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kLineBytes = 80;
constexpr uint64_t kNeedleEvery = 10000;  // lines

// 1 GiB of 80-byte lines with "Needle" in every 10,000th line.
std::filesystem::path needle_document() {
    const std::filesystem::path path = bench::data_dir() / "search_bench_needles_1g.txt";
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == kGiB && !ec) return path;
    std::string line;
    for (uint64_t i = 0; i + 1 < kLineBytes; ++i) line.push_back(static_cast<char>('a' + (i * 7) % 26));
    line.push_back('\n');
    std::string marked = line;
    marked.replace(30, 6, "Needle");
    std::string block;
    for (uint64_t i = 0; i < kNeedleEvery; ++i) block += i == 0 ? marked : line;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint64_t written = 0; written < kGiB;) {
        const uint64_t n = std::min<uint64_t>(block.size(), kGiB - written);
        out.write(block.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    return path;
}

struct Run {
    double first_seconds = 0;  // the first pass, which also maps the pages in
    double seconds = 0;        // the fastest pass
    size_t matches = 0;
    double heap_growth_mib = 0;
};

Run best_of(int runs, const editor::PieceTable& table, const std::string& pattern, editor::SearchOptions options) {
    Run best;
    for (int i = 0; i < runs; ++i) {
        const uint64_t heap_before = bench::heap_in_use();
        bench::Stopwatch watch;
        editor::SearchOutcome outcome;
        const std::vector<editor::Range> found =
            editor::SearchEngine::find_all(table, pattern, options, {}, editor::kNoMatchLimit, outcome);
        const double seconds = watch.seconds();
        const uint64_t heap_after = bench::heap_in_use();
        if (!outcome.complete()) std::fprintf(stderr, "search of '%s' stopped early\n", pattern.c_str());
        if (i == 0) best.first_seconds = seconds;
        if (i == 0 || seconds < best.seconds) {
            best.seconds = seconds;
            best.matches = found.size();
            best.heap_growth_mib = heap_after > heap_before ? (heap_after - heap_before) / 1048576.0 : 0.0;
        }
    }
    return best;
}

}  // namespace

int main() {
    {
        const std::filesystem::path path = needle_document();
        editor::PieceTable table;
        std::string error;
        if (!table.load_from_file(path, 4u << 20, &error)) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        const double size = static_cast<double>(table.size());
        const Run cs = best_of(3, table, "Needle", editor::SearchOptions{true, false, false});
        bench::figure("literal_case_sensitive_mapped_1gib_first_pass", size / cs.first_seconds / 1e9, "GB/s");
        bench::figure("literal_case_sensitive_mapped_1gib", size / cs.seconds / 1e9, "GB/s");
        bench::figure("literal_case_sensitive_matches", static_cast<double>(cs.matches), "matches");
        bench::figure("literal_case_sensitive_heap_growth", cs.heap_growth_mib, "MiB");
        const Run ci = best_of(3, table, "needle", editor::SearchOptions{false, false, false});
        bench::figure("literal_ascii_case_insensitive_mapped_1gib_first_pass", size / ci.first_seconds / 1e6, "MB/s");
        bench::figure("literal_ascii_case_insensitive_mapped_1gib", size / ci.seconds / 1e6, "MB/s");
        bench::figure("literal_ascii_case_insensitive_matches", static_cast<double>(ci.matches), "matches");
        bench::figure("literal_ascii_case_insensitive_heap_growth", ci.heap_growth_mib, "MiB");
        // First and last letters match three times a line: the exact
        // comparison runs at every one of those candidates.
        const Run dense = best_of(2, table, "AHQVC", editor::SearchOptions{false, false, false});
        bench::figure("literal_ascii_case_insensitive_dense_candidates_1gib", size / dense.seconds / 1e6, "MB/s");
        const Run ww = best_of(2, table, "needle", editor::SearchOptions{false, true, false});
        bench::figure("literal_whole_word_mapped_1gib", size / ww.seconds / 1e6, "MB/s");
        bench::figure("match_record_bytes", static_cast<double>(sizeof(editor::Range)), "bytes");
    }
    {
        const std::filesystem::path path = bench::generated_lines("search_bench_lines_100m.txt", 100'000'000, kLineBytes);
        editor::PieceTable table;
        if (!table.load_from_file(path, 4u << 20)) return 1;
        const double size = static_cast<double>(table.size());
        const Run plain = best_of(2, table, "needle", editor::SearchOptions{true, false, true});
        bench::figure("regex_literal_100mb_80b_lines", size / plain.seconds / 1e6, "MB/s");
        const Run cls = best_of(2, table, "[0-9]+x|q[a-e]{3}z", editor::SearchOptions{true, false, true});
        bench::figure("regex_classes_100mb_80b_lines", size / cls.seconds / 1e6, "MB/s");
        const Run many = best_of(2, table, "ah", editor::SearchOptions{false, false, true});
        bench::figure("regex_frequent_100mb_80b_lines", size / many.seconds / 1e6, "MB/s");
        bench::figure("regex_frequent_matches", static_cast<double>(many.matches), "matches");
    }
    return 0;
}
