// The text view with one very long line in view, at 1000x800 on the
// offscreen platform with a background scheduler attached, wrap off and on:
// - a generated 1 GiB file that is a single line: the first painted frame
//   (binding and one grab) and the anonymous memory it added;
// - frame times (p95 over scrolled frames) with that line, a 190 KB line of
//   Latin and Cyrillic words and a 100k-character ASCII line in view;
// - GUI-thread time of End, Ctrl+End, a click and Page Down on the 1 GiB
//   line, before the background pass over it and after it;
// - the background pass with wrap on against the pass with wrap off over
//   that line (target: <= 2 x), and the passes with wrap off and on over a
//   1 GiB line of real C source (its line breaks turned to spaces: tabs,
//   UTF-8 comments and a few wide characters kept) against the same passes
//   over the ASCII line (target: <= 2 x).
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "qt_bench_app.h"

namespace {

using zun_app::BackgroundScheduler;
using zun_app::TextView;

constexpr uint64_t kLineBytes = uint64_t{1} << 30;
constexpr int kViewWidth = 1000;
constexpr int kViewHeight = 800;
constexpr int kFrames = 60;

// One line of ASCII words, no line break, written once and reused.
std::filesystem::path generated_one_line(uint64_t size) {
    return bench::generated_one_line(
        "one_line_1g.txt", size, "{\"id\":1234,\"name\":\"lorem ipsum\",\"tags\":[\"dolor\",\"sit\",\"amet\"],\"ok\":true},");
}

// One line of C source: the scheduler's core of the kernel tree in
// $ZUN_BENCH_DIR (or a sample of our own without it), its line breaks made
// spaces, with a comment of wide and accented characters every 4 KiB.
std::filesystem::path generated_source_line(uint64_t size) {
    std::string piece;
    std::ifstream in(bench::data_dir() / "linux-source-6.1" / "kernel" / "sched" / "core.c", std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (source.size() < 4096) {
        source.clear();
        while (source.size() < (256u << 10)) source += "static int\tcount_rows(const struct row *r)\n{\n\treturn r->n;\t/* rows */\n}\n";
    }
    for (size_t at = 0; at < source.size(); ++at) {
        piece.push_back(source[at] == '\n' ? ' ' : source[at]);
        if (at % 4096 == 4095) piece += " /* 中文 — Grüße, 😀 */ ";
    }
    return bench::generated_one_line("one_line_source_1g.txt", size, piece);
}

std::string mixed_words_line(size_t bytes) {
    const char* words[] = {"lorem", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "ipsum",
                           "\xD0\xBC\xD0\xB8\xD1\x80", "dolor", "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82"};
    std::string line;
    for (size_t k = 0; line.size() < bytes; ++k) {
        line += words[k % 6];
        line += ' ';
    }
    return line;
}

using bench::anon_mib;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[k];
}

void key(TextView& view, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QCoreApplication::sendEvent(&view, &press);
}

void click(TextView& view, QPoint at) {
    const QPointF global = view.viewport()->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &release);
}

// The p95 time of frames painted while scrolling through the line: to the
// right with wrap off, down with wrap on.
double frame_p95(TextView& view) {
    std::vector<double> times;
    for (int k = 0; k < kFrames; ++k) {
        if (view.word_wrap()) {
            QScrollBar* bar = view.verticalScrollBar();
            bar->setValue(static_cast<int>(int64_t{bar->maximum()} * k / kFrames));
        } else {
            QScrollBar* bar = view.horizontalScrollBar();
            bar->setValue(std::min(bar->maximum(), k * 997));
        }
        bench::Stopwatch clock;
        (void)view.viewport()->grab();
        times.push_back(clock.ms());
    }
    return percentile(times, 0.95);
}

// The time of one action and the frame it leaves.
template <class Action>
double gui_time(TextView& view, Action action) {
    bench::Stopwatch clock;
    action();
    (void)view.viewport()->grab();
    return clock.ms();
}

void actions(TextView& view, const std::string& prefix) {
    const QPoint middle(view.gutter_width() + 300, view.row_height() * 5 + view.row_height() / 2);
    bench::figure((prefix + "_end").c_str(), gui_time(view, [&] { key(view, Qt::Key_End); }), "ms");
    bench::figure((prefix + "_ctrl_end").c_str(), gui_time(view, [&] { key(view, Qt::Key_End, Qt::ControlModifier); }),
                  "ms");
    bench::figure((prefix + "_click").c_str(), gui_time(view, [&] { click(view, middle); }), "ms");
    bench::figure((prefix + "_page_down").c_str(), gui_time(view, [&] { key(view, Qt::Key_PageDown); }), "ms");
}

// The background pass's time in ms (-1 when unfinished after 120 s).
double one_gib_line(const std::filesystem::path& path, bool wrap, const std::string& kind = "") {
    const std::string name = std::string("long_line_1g_") + kind + (wrap ? "wrap_on" : "wrap_off");
    BackgroundScheduler scheduler;
    auto doc = std::make_unique<editor::Document>();
    if (!doc->load(path)) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return -1;
    }
    TextView view;
    view.resize(kViewWidth, kViewHeight);
    view.set_scheduler(&scheduler);
    view.set_word_wrap(wrap);
    view.show();
    QCoreApplication::processEvents();

    const double anon_before = anon_mib();
    bench::Stopwatch clock;
    view.setDocument(doc.get());
    (void)view.viewport()->grab();
    bench::figure((name + "_first_frame").c_str(), clock.ms(), "ms");
    bench::figure((name + "_first_frame_anon_growth").c_str(), anon_mib() - anon_before, "MiB");

    actions(view, name + "_before_pass");
    key(view, Qt::Key_Home, Qt::ControlModifier);
    bench::figure((name + "_frame_p95_before_pass").c_str(), frame_p95(view), "ms");

    // The background pass over the line, started by the view's ticks.
    bool done = false;
    QObject::connect(&view, &TextView::longLinePassProgress,
                     [&](quint32, quint64 reached, quint64 length) { done = reached >= length; });
    bench::Stopwatch pass;
    scheduler.request_tick();
    const bool finished = bench::pump_until([&] { return done; }, 120000);
    const double pass_ms = finished ? pass.ms() : -1;
    bench::figure((name + "_background_pass").c_str(), pass_ms, "ms");
    bench::figure((name + "_anon_after_pass").c_str(), anon_mib() - anon_before, "MiB");

    key(view, Qt::Key_Home, Qt::ControlModifier);
    actions(view, name + "_after_pass");
    key(view, Qt::Key_Home, Qt::ControlModifier);
    bench::figure((name + "_frame_p95").c_str(), frame_p95(view), "ms");  // target with wrap on: <= 16 ms
    scheduler.drain_all();
    view.set_scheduler(nullptr);
    return pass_ms;
}

double ratio(double a, double b) { return a > 0 && b > 0 ? a / b : -1; }

void in_memory_line(const std::string& name, const std::string& text, bool wrap) {
    BackgroundScheduler scheduler;
    editor::Document doc;
    doc.replace_all(text);
    TextView view;
    view.resize(kViewWidth, kViewHeight);
    view.set_scheduler(&scheduler);
    view.set_word_wrap(wrap);
    view.show();
    view.setDocument(&doc);
    (void)view.viewport()->grab();
    bench::pump_until([] { return false; }, 300);  // background layouts and passes land
    bench::figure((name + (wrap ? "_wrap_on" : "_wrap_off") + "_frame_p95").c_str(), frame_p95(view), "ms");
    scheduler.drain_all();
    view.set_scheduler(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    for (const bool wrap : {false, true}) {
        in_memory_line("line_190k_mixed", mixed_words_line(190 * 1000), wrap);
        std::string ascii;
        while (ascii.size() < 100000) ascii += "abcdefghij";
        in_memory_line("line_100k_ascii", ascii, wrap);
    }
    const std::filesystem::path path = generated_one_line(kLineBytes);
    if (path.empty()) {
        std::fprintf(stderr, "cannot write the 1 GiB line\n");
        return 1;
    }
    bench::warm_page_cache(path);
    const double off = one_gib_line(path, false);
    const double on = one_gib_line(path, true);
    bench::figure("long_line_1g_pass_wrap_on_over_wrap_off", ratio(on, off), "ratio");  // target: <= 2
    const std::filesystem::path source = generated_source_line(kLineBytes);
    if (source.empty()) {
        std::fprintf(stderr, "cannot write the 1 GiB source line\n");
        return 1;
    }
    bench::warm_page_cache(source);
    const double source_off = one_gib_line(source, false, "source_");
    bench::figure("long_line_1g_pass_source_over_ascii", ratio(source_off, off), "ratio");  // target: <= 2
    const double source_on = one_gib_line(source, true, "source_");
    bench::figure("long_line_1g_pass_source_wrap_on_over_ascii", ratio(source_on, on), "ratio");  // target: <= 2
    return 0;
}
