// Row text of the text view, drawn onto an image as the frame does it:
// - 60 lines of 200 characters with syntax spans, shaped from cold and then
//   repainted from the cached paint layouts;
// - one 8,192-byte line wrapped over many rows, repainted (every row checks
//   its line against the engine's rows);
// - 60 rows of a 20,000-byte line, drawn by the fallback painter.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "qt_bench_app.h"

namespace {

using zun_app::TextView;

std::string code_line(int n, size_t width) {
    std::string line = "    if (value_" + std::to_string(n) + " > limit) { return compute(alpha, beta, \"text\"); }";
    while (line.size() < width) line += " // comment words here";
    line.resize(width);
    return line;
}

// Paints rows [first, first + count) of the view; the time in ms.
double paint_rows(TextView& view, QImage& image, int first, int count) {
    bench::Stopwatch watch;
    QPainter painter(&image);
    painter.setFont(view.font());
    // One source per frame, as the painter's frame holds it.
    const zun_app::TextViewProbe probe(view);
    const zun_app::RowTextSource source = probe.row_text_source();
    for (int k = 0; k < count; ++k) {
        const editor::layout::RowRef row = probe.layout()->row_at(first + k);
        probe.renderer().draw(painter, source, row, k * view.row_height(), view.gutter_width(), 0);
    }
    painter.end();
    return watch.ms();
}

// An 800 px wide view of `doc` with wrap on, shown.
void show_wrapped(TextView& view, editor::Document& doc, const QFont& font) {
    view.set_font_override(font);
    view.resize(800, 1200);
    view.setDocument(&doc);
    view.set_word_wrap(true);
    view.show();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);

    {
        editor::Document doc;
        std::string text;
        for (int n = 0; n < 200; ++n) text += code_line(n, 200) + "\n";
        doc.replace_all(text);
        TextView view;
        view.set_font_override(font);
        view.resize(1900, 1200);
        view.setDocument(&doc);
        std::vector<EditorTokenSpan> spans;
        for (uint32_t n = 0; n < 200; ++n) {
            const uint64_t base = doc.table.offset_of_line(n);
            for (uint64_t k = 0; k < 200; k += 10) spans.push_back({base + k, 6, static_cast<uint32_t>(1 + (k / 10) % 8)});
        }
        view.set_syntax_spans(std::move(spans));
        QImage image(1900, 60 * view.row_height(), QImage::Format_RGB32);
        bench::figure("row_text_60_lines_cold", paint_rows(view, image, 0, 60), "ms");
        double warm = 0;
        for (int run = 0; run < 10; ++run) warm += paint_rows(view, image, 0, 60);
        bench::figure("row_text_60_lines_warm", warm / 10, "ms");
    }
    {
        editor::Document doc;
        std::string line;
        while (line.size() < 8192) line += "word" + std::to_string(line.size()) + " ";
        line.resize(8192);
        doc.replace_all(line + "\nend");
        TextView view;
        show_wrapped(view, doc, font);
        const editor::layout::LayoutManager& layout = *zun_app::TextViewProbe(view).layout();
        const int rows = std::min(60, static_cast<int>(layout.layout_of(0).lines.size()));
        QImage image(800, rows * view.row_height(), QImage::Format_RGB32);
        bench::figure("row_text_8192_byte_line_cold", paint_rows(view, image, 0, rows), "ms");
        double warm = 0;
        for (int run = 0; run < 10; ++run) warm += paint_rows(view, image, 0, rows);
        bench::figure("row_text_8192_byte_line_rows", rows, "rows");
        bench::figure("row_text_8192_byte_line_warm", warm / 10, "ms");
    }
    {
        editor::Document doc;
        std::string line;
        while (line.size() < 20000) line += "word\t" + std::to_string(line.size()) + " ";
        doc.replace_all(line);
        TextView view;
        show_wrapped(view, doc, font);
        QImage image(800, 60 * view.row_height(), QImage::Format_RGB32);
        paint_rows(view, image, 0, 60);
        double warm = 0;
        for (int run = 0; run < 10; ++run) warm += paint_rows(view, image, 0, 60);
        bench::figure("row_text_fallback_60_rows_warm", warm / 10, "ms");
    }
    return 0;
}
