// Soft-wrap and folding figures: the row count of a huge single-line
// paragraph (time and peak heap), the visual line index of ten million lines
// (rebuild and row-to-line queries), and the bounded look-ahead of the
// indentation fold header test.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor/folding/indent_folds.h"
#include "editor/layout/paragraph_layout.h"
#include "editor/layout/visual_line_index.h"
#include "editor/buffer/piece_table.h"
#include "tests/support/fake_layout.h"

// Every C++ allocation is counted, so the peak of a call can be read.
namespace {
int64_t g_live = 0;
int64_t g_peak = 0;

void note(int64_t delta) {
    g_live += delta;
    if (g_live > g_peak) g_peak = g_live;
}

void* counted_alloc(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    note(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

void counted_free(void* p) {
    if (p == nullptr) return;
    note(-static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

// Resets the peak to the current level and returns that level.
int64_t start_peak() {
    g_peak = g_live;
    return g_live;
}

double max_rss_mib() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
}  // namespace

void* operator new(size_t size) { return counted_alloc(size); }
void* operator new[](size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

void bench_row_count() {
    // 64 MiB of words and spaces in one paragraph, with some CJK.
    std::string text;
    text.reserve(64u << 20);
    const std::string words[] = {"lorem ", "ipsum ", "dolor\t", "sit ", "amet, ", "\xE4\xB8\xAD\xE6\x96\x87 "};
    std::mt19937 rng(1);
    while (text.size() < (64u << 20) - 16) text += words[rng() % std::size(words)];
    test_support::FixedAdvanceMeasurer measurer(8, 8);
    test_support::CodePointSegmenter segmenter;

    const double rss_before = max_rss_mib();
    const int64_t heap_before = start_peak();
    bench::Stopwatch watch;
    const int rows = editor::layout::wrap_row_count(text, 800, measurer, segmenter, 4,
                                                    editor::layout::WrapIndentMode::Same, false);
    const double seconds = watch.seconds();
    bench::figure("wrap_row_count_64mib_time", seconds * 1e3, "ms");
    bench::figure("wrap_row_count_64mib_rows", rows, "rows");
    bench::figure("wrap_row_count_64mib_peak_heap_growth", static_cast<double>(g_peak - heap_before) / kMiB, "MiB");
    bench::figure("wrap_row_count_64mib_peak_rss_growth", max_rss_mib() - rss_before, "MiB");
    bench::figure("wrap_row_count_64mib_throughput", static_cast<double>(text.size()) / kMiB / seconds, "MiB/s");
}

void bench_visual_line_index() {
    constexpr size_t kLines = 10'000'000;
    std::vector<int32_t> rows(kLines);
    std::mt19937 rng(2);
    for (int32_t& r : rows) r = rng() % 8 == 0 ? 0 : static_cast<int32_t>(1 + rng() % 3);
    editor::layout::VisualLineIndex index;
    bench::Stopwatch watch;
    index.reset(rows);
    bench::figure("visual_line_index_reset_10m_lines", watch.ms(), "ms");

    constexpr int kQueries = 1'000'000;
    std::vector<int> queries(kQueries);
    for (int& q : queries) q = static_cast<int>(rng() % index.total_rows());
    uint64_t checksum = 0;
    watch.restart();
    for (int q : queries) checksum += index.paragraph_at_visual_line(q);
    bench::figure("visual_line_index_row_to_line_query", watch.us() / kQueries, "us");
    watch.restart();
    for (int q : queries) checksum += index.visual_lines_before(static_cast<uint32_t>(q % kLines));
    bench::figure("visual_line_index_line_to_row_query", watch.us() / kQueries, "us");
    watch.restart();
    for (int k = 0; k < kQueries; ++k) index.update(static_cast<uint32_t>(queries[k] % kLines), k % 4);
    bench::figure("visual_line_index_update", watch.us() / kQueries, "us");
    if (checksum == 42) std::printf("\n");  // keeps the queries from being optimised away
}

void bench_fold_header_lookahead() {
    std::string text = "a\n";
    text.append(1'000'000, '\n');
    text += "  b\n";
    editor::PieceTable table(text);
    const uint64_t before = editor::detail::fold_lines_examined();
    bench::Stopwatch watch;
    const bool header = editor::is_fold_header(table, 0, 4);
    const double us = watch.us();
    bench::figure("is_fold_header_1m_blank_lines_read", static_cast<double>(editor::detail::fold_lines_examined() - before),
                  "lines");
    bench::figure("is_fold_header_1m_blank_lines_time", us, "us");
    if (header) std::printf("unexpected: header\n");
}

}  // namespace

int main() {
    bench_row_count();
    bench_visual_line_index();
    bench_fold_header_lookahead();
    return 0;
}
