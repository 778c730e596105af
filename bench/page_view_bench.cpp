// Links: pagepaint_view Qt6::Widgets
// The page renderer's view: from the first show of a view holding a page of
// Latin text to its first painted frame, renderer start included (target:
// 1 MB at most 1.5 s; 5 MB reported), and a 50-page export from the call to
// the written file (target: at most 5 s). During each, the longest gap of a
// 10 ms timer on the GUI thread (target: no gap over 50 ms). Only Latin
// text: with no CJK font installed, font fallback would be searched on every
// run and the figure would measure that.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "backend.h"
#include "bench_support.h"
#include "web_bench_app.h"
#include "qt_bench_events.h"
#include "web_view.h"

namespace {

constexpr int kTimeoutMs = 600000;

// Runs the event loop until `done` holds or the time is up.
template <typename Done>
bool wait_for(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kTimeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QString latin_page(qsizetype bytes) {
    const QString line = QStringLiteral("<p>The quick brown fox jumps over the lazy dog while the five boxing "
                                        "wizards jump quickly.</p>\n");
    QString body;
    while (body.size() < bytes) body += line;
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>") + body +
           QStringLiteral("<script>requestAnimationFrame(function () { requestAnimationFrame(function () {"
                          " window.webkit.messageHandlers.zun.postMessage('painted'); }); });</script>"
                          "</body></html>");
}

// Seconds from the first show to the page's first frame; the worst GUI gap.
bool first_frame(qsizetype bytes, double& seconds, double& gap_ms) {
    QMainWindow window;
    window.resize(1000, 800);
    QWidget* view = pagepaint::backend::create_view(&window);
    window.setCentralWidget(view);
    bool painted = false;
    pagepaint::backend::set_message_handler(view, [&](const QString& text) {
        if (text == QStringLiteral("\"painted\"")) painted = true;
    });
    pagepaint::backend::load_html(view, latin_page(bytes), QUrl());
    bench::GapProbe probe;
    QElapsedTimer clock;
    clock.start();
    window.show();
    if (!wait_for([&] { return painted; })) return false;
    seconds = clock.nsecsElapsed() / 1e9;
    gap_ms = probe.largest();
    return true;
}

bool export_fifty_pages(const QString& folder, double& seconds, double& gap_ms) {
    QMainWindow window;
    window.resize(1000, 800);
    QWidget* view = pagepaint::backend::create_view(&window);
    window.setCentralWidget(view);
    window.show();
    if (!wait_for([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }))
        return false;
    QString body;
    for (int page = 0; page < 50; ++page)
        body += QStringLiteral("<h1 style=\"break-before: page\">Page %1</h1><p>Lorem ipsum dolor sit amet.</p>")
                    .arg(page + 1);
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>") + body +
                         QStringLiteral("<script>window.webkit.messageHandlers.zun.postMessage('zun:render-done');"
                                        "</script></body></html>");
    std::optional<bool> outcome;
    bench::GapProbe probe;
    QElapsedTimer clock;
    clock.start();
    pagepaint::backend::render_and_export_pdf(view, html, QUrl(), folder + QStringLiteral("/fifty.pdf"),
                                              [&](bool ok) { outcome = ok; });
    if (!wait_for([&] { return outcome.has_value(); }) || !*outcome) return false;
    seconds = clock.nsecsElapsed() / 1e9;
    gap_ms = probe.largest();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::prepare_web_engine();
    QApplication app(argc, argv);
    std::printf("# fonts: %s\n", qPrintable(QFontDatabase::families().mid(0, 8).join(QStringLiteral(", "))));

    double seconds = -1;
    double gap = -1;
    if (!first_frame(1 << 20, seconds, gap)) return 1;
    bench::figure("page_view_first_frame_1mb", seconds, "s");
    bench::figure("page_view_first_frame_1mb_gui_gap", gap, "ms");
    if (!first_frame(5 << 20, seconds, gap)) return 1;
    bench::figure("page_view_first_frame_5mb", seconds, "s");
    bench::figure("page_view_first_frame_5mb_gui_gap", gap, "ms");

    QTemporaryDir scratch(QString::fromStdString((bench::data_dir() / "page-view-XXXXXX").string()));
    if (!export_fifty_pages(scratch.path(), seconds, gap)) return 1;
    bench::figure("page_view_export_50_pages", seconds, "s");
    bench::figure("page_view_export_50_pages_gui_gap", gap, "ms");
    return 0;
}
