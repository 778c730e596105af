// Links: pagepaint_view Qt6::Widgets
// The page renderer's view: from the first show of a view holding a page of
// Latin text to its first painted frame, renderer start included (target:
// 1 MB at most 1.5 s; 5 MB reported), and a 50-page export from the call to
// the written file (target: at most 5 s). During each, the longest gap of a
// 10 ms timer on the GUI thread (target: no gap over 50 ms). Then 1 MB and
// 5 MB pages holding CJK words beside Latin ones, reported with the fonts
// installed for Chinese and Japanese (without any, font fallback is searched
// on every run and the figure measures that).
#include <unistd.h>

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
#include <string>
#include <utility>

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

const QString kLatinLine = QStringLiteral(
    "<p>The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly.</p>\n");
const QString kCjkLine = QStringLiteral(
    "<p>The quick brown fox 敏捷的棕色狐狸跳过了懒狗 while 五人のボクシング魔法使いが素早く跳ぶ jumps.</p>\n");

// A page of `line` over and over, `bytes` of UTF-8 in all.
QString text_page(qsizetype bytes, const QString& line) {
    const qsizetype line_bytes = line.toUtf8().size();
    QString body;
    for (qsizetype written = 0; written < bytes; written += line_bytes) body += line;
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>") + body +
           QStringLiteral("<script>requestAnimationFrame(function () { requestAnimationFrame(function () {"
                          " window.webkit.messageHandlers.zun.postMessage('painted'); }); });</script>"
                          "</body></html>");
}

// Seconds from the first show to the page's first frame; the worst GUI gap.
bool first_frame(qsizetype bytes, const QString& line, double& seconds, double& gap_ms) {
    QMainWindow window;
    window.resize(1000, 800);
    QWidget* view = pagepaint::backend::create_view(&window);
    window.setCentralWidget(view);
    bool painted = false;
    pagepaint::backend::set_message_handler(view, [&](const QString& text) {
        if (text == QStringLiteral("\"painted\"")) painted = true;
    });
    pagepaint::backend::load_html(view, text_page(bytes, line), QUrl());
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
    if (!first_frame(1 << 20, kLatinLine, seconds, gap)) return 1;
    bench::figure("page_view_first_frame_1mb", seconds, "s");
    bench::figure("page_view_first_frame_1mb_target", 1.5, "s");
    bench::figure("page_view_first_frame_1mb_gui_gap", gap, "ms");
    if (!first_frame(5 << 20, kLatinLine, seconds, gap)) return 1;
    bench::figure("page_view_first_frame_5mb", seconds, "s");
    bench::figure("page_view_first_frame_5mb_gui_gap", gap, "ms");

    QStringList cjk_fonts;
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        if (QFontDatabase::families(QFontDatabase::Japanese).contains(family)) cjk_fonts << family;
    std::printf("# fonts for Chinese and Japanese: %s\n",
                cjk_fonts.isEmpty() ? "none" : qPrintable(cjk_fonts.mid(0, 6).join(QStringLiteral(", "))));
    for (const auto& [size, name] : {std::pair{1 << 20, "1mb"}, std::pair{5 << 20, "5mb"}}) {
        if (!first_frame(size, kCjkLine, seconds, gap)) return 1;
        bench::figure((std::string("page_view_first_frame_cjk_") + name).c_str(), seconds, "s");
        bench::figure((std::string("page_view_first_frame_cjk_") + name + "_gui_gap").c_str(), gap, "ms");
    }

    QTemporaryDir scratch(QString::fromStdString((bench::data_dir() / "page-view-XXXXXX").string()));
    if (!export_fifty_pages(scratch.path(), seconds, gap)) return 1;
    bench::figure("page_view_export_50_pages", seconds, "s");
    bench::figure("page_view_export_50_pages_target", 5, "s");
    bench::figure("page_view_export_50_pages_gui_gap", gap, "ms");
    bench::figure("page_view_gui_gap_target", 50, "ms");
    return 0;
}
