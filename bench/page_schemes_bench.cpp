// Links: pagepaint_schemes Qt6::Widgets
// The page renderer's schemes: the path resolver on a ten-segment path
// (target: at most 50 µs a call), and a document page that reads a 1 GiB
// file of its folder through the document scheme to its last byte, with the
// longest gap of a 10 ms timer on the GUI thread while it is served (target:
// no gap over 50 ms; the median of three rounds, the worst beside it, and the
// same probe over an idle page for what the shared machine costs alone); the
// time the whole file takes is printed too.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "doc_path.h"
#include "doc_request.h"
#include "web_bench_app.h"
#include "scheme_handlers.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutMs = 600000;

double resolve_us(const fs::path& root) {
    fs::path folder = root / "site";
    std::string request;
    for (const char* segment : {"книги", "2024", "том 1", "глава-3", "images", "日本", "fotos", "x", "y"}) {
        request += QUrl::toPercentEncoding(QString::fromUtf8(segment)).toStdString() + "/";
        folder /= segment;
    }
    fs::create_directories(folder);
    std::ofstream(folder / "рисунок.png") << "png";
    request += QUrl::toPercentEncoding(QStringLiteral("рисунок.png")).toStdString();
    const fs::path site = root / "site";
    if (!pagepaint::resolve_doc_path(site, request)) {
        std::fprintf(stderr, "page_schemes_bench: the ten-segment path does not resolve\n");
        return -1;
    }
    std::vector<double> batches;
    constexpr int kCalls = 2000;
    for (int batch = 0; batch < 15; ++batch) {
        bench::Stopwatch clock;
        for (int i = 0; i < kCalls; ++i) {
            if (!pagepaint::resolve_doc_path(site, request)) return -1;
        }
        batches.push_back(clock.us() / kCalls);
    }
    return bench::median(batches);
}

// The longest gap between two ticks of a 10 ms timer while a page reads the
// sparse 1 GiB file of its folder through the document scheme, or, with
// `idle`, while a page only waits three seconds (what the loaded machine and
// the engine alone cost the GUI thread); also the seconds it took.
bool serve_gigabyte(const fs::path& root, bool idle, double& max_gap_ms, double& seconds) {
    const fs::path folder = root / "doc";
    fs::create_directories(folder);
    const fs::path big = folder / "video.bin";
    {
        std::ofstream(big, std::ios::binary) << "";
        fs::resize_file(big, 1ull << 30);
    }
    auto profile = std::make_unique<QWebEngineProfile>();
    pagepaint::PageSchemes* schemes = pagepaint::PageSchemes::install(*profile);
    auto page = std::make_unique<QWebEnginePage>(profile.get());
    WebDocument doc;
    doc.folder = QFile::decodeName(folder.c_str());
    doc.entry = QStringLiteral("page.html");
    doc.csp = "default-src 'none'; script-src 'unsafe-inline'; connect-src 'self'";
    doc.scripts = true;
    // This engine has no fetch() for its own schemes: XMLHttpRequest reads the
    // whole file into a blob.
    doc.html = idle ? QByteArray("<!DOCTYPE html><title>waiting</title><script>"
                                 "setTimeout(() => document.title = 'read 0', 3000);</script>")
                    : QByteArray("<!DOCTYPE html><title>waiting</title><script>"
                                 "const request = new XMLHttpRequest(); request.responseType = 'blob';"
                                 "request.onload = () => document.title = 'read ' + request.response.size;"
                                 "request.onerror = () => document.title = 'failed';"
                                 "request.open('GET', 'video.bin'); request.send();"
                                 "</script>");
    schemes->doc().set_doc(&doc);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    // The gap is measured from the page's first title, once the engine has
    // started and the page is about to ask, to the title its script sets.
    QString outcome;
    QObject::connect(page.get(), &QWebEnginePage::titleChanged, [&](const QString& title) {
        if (title == QLatin1String("waiting") && !probe.isActive()) {
            clock.start();
            last = 0;
            probe.start();
        } else if (title.startsWith(QLatin1String("read ")) || title == QLatin1String("failed")) {
            outcome = title;
        }
    });
    page->load(pagepaint::doc_entry_url(pagepaint::kDocPrefix, doc.entry));
    QElapsedTimer waited;
    waited.start();
    while (outcome.isEmpty() && waited.elapsed() < kTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    probe.stop();
    seconds = double(clock.nsecsElapsed()) / 1e9;
    max_gap_ms = double(longest) / 1e6;
    schemes->doc().set_doc(nullptr);
    page.reset();
    profile.reset();
    fs::remove(big);
    if (outcome != QStringLiteral("read %1").arg(idle ? 0 : 1ull << 30)) {
        std::fprintf(stderr, "page_schemes_bench: the page read %s\n", outcome.toUtf8().constData());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::prepare_web_engine();
    QApplication app(argc, argv);
    QTemporaryDir scratch(QString::fromStdString((bench::data_dir() / "page-schemes-XXXXXX").string()));
    const fs::path root = scratch.path().toStdString();

    bench::figure("page_schemes_resolve_ten_segments", resolve_us(root), "us");

    // Three rounds each: the machine is shared, so one descheduling can make
    // a single round's gap.
    std::vector<double> gaps;
    std::vector<double> times;
    std::vector<double> idle_gaps;
    for (int round = 0; round < 3; ++round) {
        double gap_ms = -1;
        double seconds = -1;
        if (!serve_gigabyte(root, false, gap_ms, seconds)) return 1;
        gaps.push_back(gap_ms);
        times.push_back(seconds);
        if (!serve_gigabyte(root, true, gap_ms, seconds)) return 1;
        idle_gaps.push_back(gap_ms);
    }
    bench::figure("page_schemes_1gib_max_gui_gap", bench::median(gaps), "ms");
    bench::figure("page_schemes_1gib_max_gui_gap_worst", *std::max_element(gaps.begin(), gaps.end()), "ms");
    bench::figure("page_schemes_idle_page_max_gui_gap", bench::median(idle_gaps), "ms");
    bench::figure("page_schemes_1gib_served", bench::median(times), "s");
    return 0;
}
