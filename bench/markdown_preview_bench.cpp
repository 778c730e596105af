// Links: diagram_preview_page pagepaint_view Qt6::Widgets
// The Markdown preview page. On the GUI thread: building the page of a
// 1 MB and a 5 MB text, escape included (targets: at most 8 ms and 40 ms).
// Inside the page, for a 5 MB text: markdown-it's parse and render plus
// putting the result into the page, ids, links and diagrams mended (target:
// at most 1.5 times markdown-it's own render of the same text in node,
// measured in the same run), into the empty page and again over the
// rendered document as an edit does; the layouts that follow, and cmark's
// time on the file beside them for scale.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "backend.h"
#include "bench_support.h"
#include "markdown_text.h"
#include "web_bench_app.h"
#include "preview_html.h"
#include "qt_bench_events.h"

namespace {

constexpr int kTimeoutMs = 600000;

template <typename Done>
bool wait_for(Done done) {
    return bench::pump_until(done, kTimeoutMs);
}

double build_ms(const QByteArray& text) {
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray page = diagram_preview::build_preview_html(text, false, true, 11);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (page.size() < text.size()) return -1;
    }
    return bench::median(times);
}

QVariant run_script(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!wait_for([&] { return done; })) return {};
    return result;
}

// Seconds of `program arguments…`; -1 when it fails.
double run_seconds(const QString& program, const QStringList& arguments, const QString& folder, QByteArray* out) {
    QProcess process;
    process.setWorkingDirectory(folder);
    if (out == nullptr) process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(kTimeoutMs) || process.exitCode() != 0) return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (out != nullptr) *out = process.readAllStandardOutput();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    bench::prepare_web_engine();
    QApplication app(argc, argv);

    const QByteArray one = bench::markdown_text(1 << 20);
    const QByteArray five = bench::markdown_text(5 << 20);
    bench::figure("markdown_preview_build_page_1mb", build_ms(one), "ms");
    bench::figure("markdown_preview_build_page_5mb", build_ms(five), "ms");

    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("notes.md"));
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        out.write(five.constData(), five.size());
    }

    // The page of the 5 MB text, then its render timed inside it.
    QMainWindow window;
    window.resize(1000, 800);
    QWidget* view = pagepaint::backend::create_view(&window);
    window.setCentralWidget(view);
    const QString page = QString::fromUtf8(diagram_preview::build_preview_html(five, false, true, 11));
    pagepaint::backend::load_html(view, page, QUrl::fromLocalFile(QStringLiteral(ZUN_WEB_ASSETS_DIR "/")));
    window.show();
    QWebEnginePage* engine = nullptr;
    if (!wait_for([&] {
            auto* web = view->findChild<QWebEngineView*>();
            engine = web != nullptr ? web->page() : nullptr;
            return engine != nullptr;
        }))
        return 1;
    if (!wait_for([&] { return run_script(engine, QStringLiteral("typeof zunRenderDom === 'function'")).toBool(); })) {
        std::fprintf(stderr, "the page did not run its script (are the web assets built?)\n");
        return 1;
    }
    // Median of three runs of each step the page takes (markdown-it's parse
    // and render, then `zunInsert`, which puts the HTML in and mends ids,
    // links and diagrams), first into the empty page and then over the
    // document just rendered and laid out, as an edit renders again; and
    // the layout that follows each.
    run_script(engine, QStringLiteral(
                           "(async function () { var content = document.getElementById('content');"
                           " function now() { return performance.now(); }"
                           " function pause() { return new Promise(function (r) { setTimeout(r, 200); }); }"
                           " var steps = { parse: [], html: [], insert: [], layout: [], reinsert: [], relayout: [] };"
                           " function step(into) {"
                           "   var t0 = now(); var tokens = md.parse(raw, {});"
                           "   var t1 = now(); var html = md.renderer.render(tokens, md.options, {});"
                           "   var t2 = now(); zunInsert(html);"
                           "   var t3 = now(); content.getBoundingClientRect(); var t4 = now();"
                           "   if (into === 'insert') { steps.parse.push(t1 - t0); steps.html.push(t2 - t1); }"
                           "   steps[into].push(t3 - t2); steps[into === 'insert' ? 'layout' : 'relayout'].push(t4 - t3); }"
                           " for (var i = 0; i < 3; i++) {"
                           "   content.textContent = ''; content.getBoundingClientRect(); await pause();"
                           "   step('insert'); await pause(); step('reinsert'); await pause(); }"
                           " var medians = {}; Object.keys(steps).forEach(function (k) {"
                           "   var s = steps[k].sort(function (a, b) { return a - b; }); medians[k] = s[1]; });"
                           " window.zunBenchSteps = medians; })()"));
    if (!wait_for([&] { return run_script(engine, QStringLiteral("window.zunBenchSteps !== undefined")).toBool(); }))
        return 1;
    const QVariantMap in_page = run_script(engine, QStringLiteral("window.zunBenchSteps")).toMap();
    if (in_page.size() != 6) return 1;
    const auto ms = [&](const char* step) { return in_page.value(QLatin1String(step)).toDouble(); };
    const double page_ms = ms("parse") + ms("html") + ms("insert");
    bench::figure("markdown_preview_page_parse_5mb", ms("parse"), "ms");
    bench::figure("markdown_preview_page_render_html_5mb", ms("html"), "ms");
    bench::figure("markdown_preview_page_insert_5mb", ms("insert"), "ms");
    bench::figure("markdown_preview_page_render_5mb", page_ms, "ms");
    bench::figure("markdown_preview_page_layout_5mb", ms("layout"), "ms");
    bench::figure("markdown_preview_page_insert_over_rendered_5mb", ms("reinsert"), "ms");
    bench::figure("markdown_preview_page_render_again_5mb", ms("parse") + ms("html") + ms("reinsert"), "ms");
    bench::figure("markdown_preview_page_layout_again_5mb", ms("relayout"), "ms");

    QByteArray node_out;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() ||
        run_seconds(node, {QStringLiteral(ZUN_WEB_ASSETS_SOURCE "/render_timing.js"), file, QStringLiteral("3")},
                    QStringLiteral(ZUN_WEB_ASSETS_SOURCE), &node_out) < 0) {
        std::fprintf(stderr, "node could not run markdown-it\n");
        return 1;
    }
    const double node_ms = QJsonDocument::fromJson(node_out).object().value(QLatin1String("median_ms")).toDouble();
    bench::figure("markdown_preview_node_render_5mb", node_ms, "ms");
    bench::figure("markdown_preview_page_vs_node", page_ms / node_ms, "x");
    bench::figure("markdown_preview_page_again_vs_node", (ms("parse") + ms("html") + ms("reinsert")) / node_ms, "x");

    const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark"));
    if (!cmark.isEmpty()) {
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) times.push_back(run_seconds(cmark, {file}, scratch.path(), nullptr) * 1000);
        const double cmark_ms = bench::median(times);
        bench::figure("markdown_preview_cmark_5mb", cmark_ms, "ms");
        bench::figure("markdown_preview_page_vs_cmark", page_ms / cmark_ms, "x");
    }
    return 0;
}
