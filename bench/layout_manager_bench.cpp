// The layout manager on the two shapes that break naive layouts: a document
// of ten million short lines (a single-line edit must stay a per-line cost)
// and one 256 MiB line (never copied or laid out whole).
//
// Measuring and segmenting use the fixed-advance doubles of the tests, so the
// figures show the manager's own costs, not a font's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "editor/document/document.h"
#include "editor/layout/layout_manager.h"
#include "tests/support/fake_layout.h"

namespace {

using editor::Document;
using editor::layout::LayoutManager;

constexpr double kMiB = 1024.0 * 1024.0;

double growth_mib(uint64_t before, uint64_t after) {
    return after > before ? static_cast<double>(after - before) / kMiB : 0.0;
}

void ten_million_lines() {
    constexpr uint32_t kLines = 10'000'000;
    constexpr uint32_t kEditLine = 5'000'000;
    std::string text;
    text.reserve(static_cast<size_t>(kLines) * 11);
    char line[32];
    for (uint32_t k = 0; k < kLines; ++k) {
        std::snprintf(line, sizeof line, "%09u\n", k);
        text += line;
    }
    text.pop_back();
    Document document;
    document.replace_all(std::move(text));

    test_support::FixedAdvanceMeasurer measurer;
    test_support::CodePointSegmenter segmenter;
    bench::Stopwatch build;
    LayoutManager manager(document, measurer, segmenter, 4);
    bench::figure("layout_manager_build_10m_lines", build.ms(), "ms");
    bench::figure("layout_manager_rows_10m_lines", manager.total_rows(), "rows");

    double in_manager = 0;
    auto subscription = document.add_listener([&](const Document::Change& change) {
        bench::Stopwatch sw;
        manager.on_text_changed(change);
        in_manager += sw.ms();
    });

    // Typing and deleting inside line 5,000,000 (no line breaks), each edit
    // followed by the repaint's questions about that line.
    constexpr int kEdits = 2000;
    double worst = 0;
    bench::Stopwatch all;
    for (int k = 0; k < kEdits; ++k) {
        bench::Stopwatch one;
        const uint64_t start = document.table.offset_of_line(kEditLine);
        if (k % 2 == 0) {
            document.insert(start + 4, "x", 0);
        } else {
            document.erase(start + 4, 1, 0);
        }
        const int row = manager.visual_row_of(kEditLine, 5);
        const editor::layout::RowRef ref = manager.row_at(row);
        volatile float x = manager.x_at(ref.line, ref.sub_row, 5);
        (void)x;
        worst = std::max(worst, one.ms());
    }
    bench::figure("single_line_edit_10m_lines_mean", all.us() / kEdits, "us");
    bench::figure("single_line_edit_10m_lines_max", worst * 1e3, "us");
    bench::figure("single_line_edit_10m_lines_layout_update_mean", in_manager * 1e3 / kEdits, "us");
}

void one_huge_line() {
    constexpr uint64_t kBytes = uint64_t{256} << 20;
    std::string text;
    text.reserve(kBytes);
    const std::string words = "lorem ipsum dolor\tsit amet, consectetur adipiscing elit ";
    while (text.size() + words.size() <= kBytes) text += words;
    text.append(kBytes - text.size(), 'z');
    Document document;
    document.replace_all(std::move(text));
    test_support::FixedAdvanceMeasurer measurer;
    test_support::CodePointSegmenter segmenter;

    const uint64_t base = bench::heap_in_use();
    {
        bench::PeakHeap peak;
        bench::Stopwatch sw;
        LayoutManager manager(document, measurer, segmenter, 4);
        const editor::layout::RowRef row = manager.row_at(0);
        const float x = manager.x_at(0, 0, 4000);
        const uint64_t byte = manager.byte_at_x(0, 0, x + 3);
        bench::figure("huge_line_first_row_time", sw.ms(), "ms");
        bench::figure("huge_line_first_row_heap_growth", growth_mib(base, bench::heap_in_use()), "MiB");
        bench::figure("huge_line_first_row_heap_peak_growth", growth_mib(base, peak.stop()), "MiB");
        if (row.end != kBytes || byte == 0) std::printf("unexpected first row: end %llu byte %llu\n",
                                                       static_cast<unsigned long long>(row.end),
                                                       static_cast<unsigned long long>(byte));

        // The x of the row's far end walks all 256 MiB once, piece by piece.
        bench::PeakHeap far_peak;
        sw.restart();
        manager.x_at(0, 0, kBytes);
        bench::figure("huge_line_x_at_row_end_time", sw.ms(), "ms");
        bench::figure("huge_line_x_at_row_end_heap_peak_growth", growth_mib(base, far_peak.stop()), "MiB");
        sw.restart();
        manager.byte_at_x(0, 0, manager.x_at(0, 0, kBytes - 100));
        bench::figure("huge_line_byte_at_x_near_end_again_time", sw.ms(), "ms");

        // Wrapped at 800 px: the first row needs every row boundary once.
        bench::PeakHeap wrap_peak;
        sw.restart();
        manager.set_wrap_enabled(true);
        manager.on_width_changed(800);
        const editor::layout::RowRef first = manager.row_at(0);
        const float wx = manager.x_at(0, 0, first.end / 2);
        manager.byte_at_x(0, 0, wx);
        bench::figure("huge_line_wrapped_first_row_time", sw.ms(), "ms");
        bench::figure("huge_line_wrapped_heap_growth", growth_mib(base, bench::heap_in_use()), "MiB");
        bench::figure("huge_line_wrapped_heap_peak_growth", growth_mib(base, wrap_peak.stop()), "MiB");
        manager.lay_out_all();  // takes the kept row count into the row index
        bench::figure("huge_line_wrapped_rows", manager.total_rows(), "rows");
    }
}

}  // namespace

int main() {
    ten_million_lines();
    one_huge_line();
    return 0;
}
