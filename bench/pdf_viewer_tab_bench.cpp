// The PDF viewer tab on a 1,000-page text PDF (50 lines a page), 1920 × 1080,
// offscreen:
// - the first page painted after load_file starts (every page size is read
//   for the first layout), and the first sharp page;
// - a jump from the page field to page 700: the frame, and the time until
//   the page is sharp;
// - a search through all pages for a word found on one page, and for one on
//   every page: the time until the last page was searched, the longest gap a
//   5 ms probe timer sees meanwhile, and `pdftotext FILE - | grep -c WORD`
//   timed in the same run for comparison.
// Links: zun_app_format_views
#include <QApplication>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <string>

#include "app/format_views/pdf/linked_pdf_view.h"
#include "app/format_views/pdf/pdf_page_search_model.h"
#include "app/format_views/pdf/pdf_toolbar.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "pdf_frames.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"
#include "tests/support/pdf_builder.h"

namespace {

constexpr int kPages = 1000;
constexpr int kRarePage = 777;

std::string build_document() {
    const std::string path = (bench::data_dir() / "pdf_viewer_tab_1000_pages.pdf").string();
    zun_test::PdfBuilder pdf;
    for (int page = 0; page < kPages; ++page) {
        pdf.add_page(612, 792);
        pdf.add_text(page, 72, 60, 16, page == kRarePage ? "Xylophone lessons" : "Chapter " + std::to_string(page + 1));
        for (int line = 0; line < 50; ++line)
            pdf.add_text(page, 72, 90 + line * 13.5, 10,
                         "line " + std::to_string(line + 1) + " of page " + std::to_string(page + 1) +
                             ": the quick brown fox jumps over the lazy dog, again and again");
    }
    pdf.write(path);
    return path;
}

// Wall time of `pdftotext FILE - | grep -c -i WORD`.
double pdftotext_ms(const std::string& path, const QString& word) {
    QProcess shell;
    bench::Stopwatch clock;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("pdftotext \"$0\" - | grep -c -i \"$1\""),
                                       QString::fromStdString(path), word});
    if (!shell.waitForFinished(600000)) return -1;
    return clock.ms();
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    const std::string path = build_document();

    zun_app::PdfViewerWidget tab;
    tab.resize(1920, 1080);
    tab.show();
    if (!bench::pump_until([&] { return tab.windowHandle() && tab.windowHandle()->isExposed(); }, 30000)) return 1;
    zun_app::LinkedPdfView& view = *tab.view();

    // Opening: the first frame that shows page 1, then page 1 sharp.
    bench::Stopwatch open;
    if (!tab.load_file(path)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), tab.failure_reason().c_str());
        return 1;
    }
    const double loaded = open.ms();
    view.viewport()->repaint();
    const double painted = open.ms();
    bench::pump_until([&] { return bench::a_page_sharp(view); }, 30000);
    bench::figure("pdf_tab_load_file", loaded, "ms");
    bench::figure("pdf_tab_first_page_painted", painted, "ms");
    bench::figure("pdf_tab_first_page_sharp", open.ms(), "ms");

    // A jump through the page field.
    bench::pump_until([&] { return bench::all_pages_sharp(view); }, 30000);
    bench::Stopwatch jump;
    emit tab.toolbar()->pageEntered(700);
    view.viewport()->repaint();
    bench::figure("pdf_tab_jump_to_700_frame", jump.ms(), "ms");
    bench::pump_until([&] { return bench::all_pages_sharp(view); }, 30000);
    bench::figure("pdf_tab_jump_to_700_sharp", jump.ms(), "ms");
    bench::figure("pdf_tab_jump_to_700_current_page", tab.current_page(), "page");

    // Searches through every page, with a probe of the GUI thread.
    for (const QString& word : {QStringLiteral("xylophone"), QStringLiteral("fox")}) {
        const std::string name = word.toStdString();
        double longest_gap = 0;
        QElapsedTimer since;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (since.isValid()) longest_gap = std::max<double>(longest_gap, since.nsecsElapsed() / 1e6);
            since.restart();
        });
        bool finished = false;
        const auto done = QObject::connect(tab.search_model(), &zun_app::PdfPageSearchModel::finished, [&] { finished = true; });
        probe.start();
        bench::Stopwatch search;
        tab.search_model()->search(word);
        bench::pump_until([&] { return finished; }, 600000);
        const double searched = search.ms();
        probe.stop();
        QObject::disconnect(done);
        const double reference = pdftotext_ms(path, word);
        bench::figure(("pdf_tab_search_all_pages_" + name).c_str(), searched, "ms");
        bench::figure(("pdf_tab_search_matches_" + name).c_str(), tab.search_model()->rowCount({}), "matches");
        bench::figure(("pdf_tab_search_longest_gui_gap_" + name).c_str(), longest_gap, "ms");
        bench::figure(("pdftotext_grep_" + name).c_str(), reference, "ms");
        bench::figure(("pdf_tab_search_over_pdftotext_" + name).c_str(), reference > 0 ? searched / reference : -1,
                      "x");
    }
    return 0;
}
