// The PDF page view on a 1,000-page text PDF (50 lines a page), 1920 × 1080,
// offscreen:
// - Ctrl+wheel zoom steps in the middle of the document: the time of each
//   frame (the wheel event, the relayout and the paint) on the clock and in
//   the GUI thread's processor time, whether any page in view was blank, and
//   how long until every page in view is sharp again;
// - frames with a search match on every visible line;
// - the first click on an anchor link, whose page text must be read: the
//   longest gap a 10 ms probe timer sees, and the time until the jump.
// Links: zun_app_format_views
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/format_views/pdf/linked_pdf_view.h"
#include "app/format_views/pdf/pdf_document_source.h"
#include "pdf_frames.h"
#include "qt_bench_app.h"
#include "tests/support/pdf_builder.h"

namespace {

constexpr int kPages = 1000;
constexpr int kAnchorPage = 777;

std::string build_document() {
    const std::string path = (bench::data_dir() / "pdf_view_1000_pages.pdf").string();
    zun_test::PdfBuilder pdf;
    for (int page = 0; page < kPages; ++page) {
        pdf.add_page(612, 792);
        const std::string heading = page == kAnchorPage ? "Getting Started" : "Chapter " + std::to_string(page + 1);
        pdf.add_text(page, 72, 60, 16, heading);
        for (int line = 0; line < 50; ++line)
            pdf.add_text(page, 72, 90 + line * 13.5, 10,
                         "line " + std::to_string(line + 1) + " of page " + std::to_string(page + 1) +
                             ": the quick brown fox jumps over the lazy dog, again and again");
    }
    pdf.add_uri_link(0, {72, 44, 200, 20}, "#getting-started");
    pdf.write(path);
    return path;
}

double max_of(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void send_ctrl_wheel(QWidget* surface, int dy) {
    const QPointF at(surface->width() / 2.0, surface->height() / 2.0);
    QWheelEvent event(at, surface->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &event);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    const std::string path = build_document();

    QPdfDocument document;
    zun_app::LinkedPdfView view;
    view.resize(1920, 1080);
    view.setPageMode(QPdfView::PageMode::MultiPage);
    view.setDocument(&document);
    std::string error;
    if (!zun_app::load_pdf_document(document, path, &error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    view.set_wheel_zoom([&](int notches) { view.setZoomFactor(view.zoomFactor() * std::pow(1.05, notches)); });
    view.show();
    if (!bench::pump_until([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }, 30000)) return 1;

    // Zoom steps in the middle of the document, each after the pages were sharp.
    view.show_location(kPages / 2, QPointF(0, 0));
    bench::pump_until([&] { return bench::all_pages_sharp(view); }, 30000);
    std::vector<double> frames, frames_cpu, sharp_after;
    int blank_frames = 0, scaled_frames = 0;
    for (int step = 0; step < 12; ++step) {
        bench::Stopwatch frame;
        const double cpu = bench::thread_cpu_ms();
        send_ctrl_wheel(view.viewport(), step < 8 ? 120 : -120);
        view.viewport()->repaint();
        frames.push_back(frame.ms());
        frames_cpu.push_back(bench::thread_cpu_ms() - cpu);
        blank_frames += view.last_frame().blank > 0;
        scaled_frames += view.last_frame().scaled > 0;
        bench::Stopwatch sharp;
        bench::pump_until([&] { return bench::all_pages_sharp(view); }, 30000);
        sharp_after.push_back(sharp.ms());
    }
    bench::figure("pdf_zoom_step_frame_median", bench::median(frames), "ms");
    bench::figure("pdf_zoom_step_frame_max", max_of(frames), "ms");
    bench::figure("pdf_zoom_step_frame_cpu_median", bench::median(frames_cpu), "ms");
    bench::figure("pdf_zoom_step_frame_cpu_max", max_of(frames_cpu), "ms");
    bench::figure("pdf_zoom_step_frames_with_a_blank_page", blank_frames, "frames");
    bench::figure("pdf_zoom_step_frames_showing_scaled_renders", scaled_frames, "frames");
    bench::figure("pdf_zoom_step_sharp_after_median", bench::median(sharp_after), "ms");
    bench::figure("pdf_zoom_step_sharp_after_max", max_of(sharp_after), "ms");

    // A match on every line of the pages in view (the search reaches the first
    // pages first).
    view.setZoomFactor(1.0);
    view.show_location(0, QPointF(0, 0));
    QPdfSearchModel search;
    search.setDocument(&document);
    view.set_highlight_model(&search);
    search.setSearchString(QStringLiteral("line"));
    bench::pump_until([&] { return search.resultsOnPage(2).size() >= 50; }, 60000);
    bench::pump_until([&] { return bench::all_pages_sharp(view); }, 30000);
    int visible_matches = 0;
    for (const auto& [page, slot] : view.page_slots().asKeyValueRange()) {
        const QRect shown(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value(),
                          view.viewport()->width(), view.viewport()->height());
        if (slot.rect.intersects(shown)) visible_matches += static_cast<int>(search.resultsOnPage(page).size());
    }
    view.set_current_result_index(3);
    std::vector<double> match_frames, match_frames_cpu;
    for (int i = 0; i < 40; ++i) {
        view.verticalScrollBar()->setValue(i % 2 ? 40 : 0);
        bench::Stopwatch frame;
        const double cpu = bench::thread_cpu_ms();
        view.viewport()->repaint();
        match_frames.push_back(frame.ms());
        match_frames_cpu.push_back(bench::thread_cpu_ms() - cpu);
    }
    bench::figure("pdf_match_frame_matches_in_view", visible_matches, "matches");
    bench::figure("pdf_match_frame_median", bench::median(match_frames), "ms");
    bench::figure("pdf_match_frame_max", max_of(match_frames), "ms");
    bench::figure("pdf_match_frame_cpu_max", max_of(match_frames_cpu), "ms");
    search.setSearchString(QString());
    view.set_highlight_model(nullptr);

    // The first click on the anchor link of page 0.
    view.show_location(0, QPointF(0, 0));
    view.set_pan_mode(false);
    bench::pump_until([&] { return bench::all_pages_sharp(view); }, 30000);
    const auto slot = view.page_slots().value(0);
    const QPoint link(slot.rect.x() + int(120 * slot.scale) - view.horizontalScrollBar()->value(),
                      slot.rect.y() + int(54 * slot.scale) - view.verticalScrollBar()->value());
    QElapsedTimer since_tick;
    double worst_gap = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worst_gap = std::max(worst_gap, since_tick.nsecsElapsed() / 1e6);
        since_tick.restart();
    });
    probe.start();
    since_tick.start();
    bench::pump_until([] { return false; }, 50);
    worst_gap = 0;
    bench::Stopwatch to_jump;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(link), view.viewport()->mapToGlobal(QPointF(link)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &click);
    }
    const bool jumped = bench::pump_until([&] { return view.pageNavigator()->currentPage() == kAnchorPage; }, 120000);
    const double jump_ms = to_jump.ms();
    probe.stop();
    bench::figure("pdf_anchor_first_click_jumped", jumped ? 1 : 0, "bool");
    bench::figure("pdf_anchor_first_click_to_jump", jump_ms, "ms");
    bench::figure("pdf_anchor_first_click_max_gui_gap", worst_gap, "ms");
    return 0;
}
