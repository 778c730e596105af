// Qt-side text measuring and shaping: the ASCII fast path of the measurer
// (a table read), cached clusters, segmentation, and shaping one 8,192-
// character line with Qt's layout (about 1 to 2 ms is expected).
// Links: zun_app_text_view
#include <QFont>
#include <QFontMetricsF>

#include <string>

#include "app/text_view/measure/cell_snap_cache.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/qt_paragraph_shaper.h"
#include "app/text_view/measure/qt_width_measurer.h"
#include "bench_support.h"
#include "editor/layout/paragraph_layout.h"
#include "qt_bench_app.h"

namespace {

std::string ascii_line(size_t length) {
    std::string line;
    const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit;"};
    for (size_t i = 0; line.size() < length; ++i) {
        line += words[i % 8];
        line += ' ';
    }
    line.resize(length);
    return line;
}

template <typename Body>
double best_ms(int rounds, Body&& body) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        bench::Stopwatch watch;
        body();
        best = std::min(best, watch.ms());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(12);
    const std::string line = ascii_line(8192);
    volatile float sink = 0;

    zun_app::QtWidthMeasurer measurer(font);
    {
        constexpr int kRounds = 2000;
        bench::Stopwatch watch;
        float sum = 0;
        for (int r = 0; r < kRounds; ++r)
            for (size_t i = 0; i < line.size(); ++i) sum += measurer.advance(std::string_view(line).substr(i, 1));
        sink = sum;
        bench::figure("measurer_ascii_advance_ns", watch.us() * 1e3 / (double(kRounds) * double(line.size())), "ns");
    }
    {
        std::vector<std::string> clusters;
        for (char32_t cp = 0x410; cp < 0x450; ++cp) clusters.push_back(QString::fromUcs4(&cp, 1).toStdString());
        for (const auto& c : clusters) measurer.advance(c);
        constexpr int kCalls = 2000000;
        bench::Stopwatch watch;
        float sum = 0;
        for (int i = 0; i < kCalls; ++i) sum += measurer.advance(clusters[size_t(i) % clusters.size()]);
        sink = sum;
        bench::figure("measurer_cached_cluster_ns", watch.us() * 1e3 / kCalls, "ns");
    }

    const zun_app::QtGraphemeSegmenter segmenter;
    bench::figure("segment_8192_ascii_us", best_ms(50, [&] {
                      std::vector<editor::layout::GraphemeInfo> out;
                      segmenter.segment(line, out);
                      sink = float(out.size());
                  }) * 1e3,
                  "us");

    const float width = measurer.space_advance() * 100;
    bench::figure("engine_wrap_8192_ascii_ms", best_ms(30, [&] {
                      const auto layout = editor::layout::wrap_paragraph(line, width, measurer, segmenter, 4,
                                                                         editor::layout::WrapIndentMode::None, false);
                      sink = float(layout.lines.size());
                  }),
                  "ms");

    const zun_app::QtParagraphShaper shaper(font, 4, true);
    bench::figure("shape_8192_ascii_ms", best_ms(30, [&] {
                      sink = float(shaper.layout(line, width, editor::layout::WrapIndentMode::Same).lines.size());
                  }),
                  "ms");
    bench::figure("shape_line_count_8192_ascii_ms", best_ms(30, [&] {
                      sink = float(shaper.line_count(line, width, editor::layout::WrapIndentMode::Same));
                  }),
                  "ms");

    // Mixed text: every 16th character an ideograph, which the cell grid
    // snaps with letter spacing.
    std::string mixed;
    for (size_t i = 0; mixed.size() < 8192; ++i) mixed += (i % 16 == 15) ? std::string("\xE4\xB8\xAD") : line.substr(i % 512, 1);
    const QString mixed_text = QString::fromStdString(mixed);
    const double cell = QFontMetricsF(font).horizontalAdvance(u' ');
    bench::figure("cell_snap_formats_8192_mixed_ms", best_ms(30, [&] {
                      zun_app::CellSnapCache fresh;
                      sink = float(fresh.formats(mixed_text, font, cell).size());
                  }),
                  "ms");
    bench::figure("shape_8192_mixed_cell_grid_ms", best_ms(30, [&] {
                      sink = float(shaper.layout(mixed, width, editor::layout::WrapIndentMode::None).lines.size());
                  }),
                  "ms");
    return sink < -1;
}
