// Editor tab figures on the offscreen platform: load_file of a generated
// 2 GiB file of lines (time to return, mode, heap growth up to the end of
// indexing), then typing latency from key press to the end of the next
// painted frame, after indexing, in that file and at the end of a 1 GiB file
// that is one single line.
// Links: zun_app_editor_tab
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor_tab_fixture.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

using zun_app::EditorWidget;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kKeystrokes = 300;
// Frames of the one-line file are slow while the view paints a long row
// whole; a few keystrokes give its figures without holding up the run.
constexpr int kOneLineKeystrokes = 20;
// Keystrokes stop once this much time went into them.
constexpr double kTypingBudgetSeconds = 120;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

using bench::make_tab;

// Loads `path` and waits for its index; false when either fails.
bool load_and_index(EditorWidget& tab, const std::filesystem::path& path, const char* name) {
    bool finalized = false;
    const auto done = QObject::connect(&tab, &EditorWidget::indexFinalized, [&finalized] { finalized = true; });
    const double heap_before = static_cast<double>(bench::heap_in_use());
    bench::Stopwatch clock;
    const int status = tab.load_file(path, std::nullopt);
    const double load_ms = clock.ms();
    const double heap_after_load = static_cast<double>(bench::heap_in_use());
    if (status != EditorWidget::kLoaded) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return false;
    }
    const std::string prefix = std::string("load_") + name;
    bench::figure((prefix + "_ms").c_str(), load_ms, "ms");
    bench::figure((prefix + "_huge_slice").c_str(),
                  tab.document()->mode == editor::DocumentMode::HugeSlice ? 1 : 0, "bool");
    bench::figure((prefix + "_returned_before_index").c_str(), tab.document()->table.is_progressive() ? 1 : 0,
                  "bool");

    double peak = heap_after_load;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&peak] { peak = std::max(peak, static_cast<double>(bench::heap_in_use())); });
    sampler.start(5);
    const bool indexed = tab.document()->table.is_progressive() ? bench::pump_until([&] { return finalized; }, 120000) : true;
    sampler.stop();
    bench::figure((prefix + "_until_indexed_ms").c_str(), clock.ms(), "ms");
    peak = std::max(peak, static_cast<double>(bench::heap_in_use()));
    QObject::disconnect(done);
    bench::figure((prefix + "_heap_growth_at_return").c_str(), (heap_after_load - heap_before) / kMiB, "MiB");
    bench::figure((prefix + "_peak_heap_growth_until_indexed").c_str(), (peak - heap_before) / kMiB, "MiB");
    bench::figure((prefix + "_indexed").c_str(), indexed ? 1 : 0, "bool");
    return indexed;
}

// Key press to the end of the frame painted after it: the key goes to the
// view, the queued reactions run, and the viewport paints at once.
void typing_latency(EditorWidget& tab, const char* name, int keystrokes) {
    zun_app::TextView& view = *tab.view();
    view.setFocus();
    bench::pump_until([] { return true; }, 0);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(keystrokes));
    bench::Stopwatch total;
    for (int i = 0; i < keystrokes && total.seconds() < kTypingBudgetSeconds; ++i) {
        const QString text(QChar('a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, text);
        bench::Stopwatch clock;
        QApplication::sendEvent(&view, &press);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        view.viewport()->repaint();
        samples.push_back(clock.ms());
        QApplication::sendEvent(&view, &release);
    }
    const std::string prefix = std::string("typing_") + name;
    bench::figure((prefix + "_p50").c_str(), percentile(samples, 0.50), "ms");
    bench::figure((prefix + "_p99").c_str(), percentile(samples, 0.99), "ms");
    bench::figure((prefix + "_max").c_str(), percentile(samples, 1.0), "ms");
    bench::figure((prefix + "_keystrokes").c_str(), static_cast<double>(samples.size()), "keys");
}

}  // namespace

int main(int argc, char** argv) {
    // The line-index cache goes to a temporary application-data folder, so
    // that every run indexes afresh.
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "editor-tab-data-XXXXXX").string()));
    if (!data_home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);

    const std::filesystem::path lines = bench::generated_lines("editor_tab_bench_2g.txt", 2 * kGiB, 80);
    const std::filesystem::path one_line = bench::generated_one_line("editor_tab_bench_one_line_1g.txt", kGiB);
    if (lines.empty() || one_line.empty()) {
        std::fprintf(stderr, "cannot generate the input files\n");
        return 1;
    }
    editor::PluginManager plugins;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "--one-line-only") {
        bench::warm_page_cache(lines);
        {
            // The engine's share of the tab's load.
            const double heap_before = static_cast<double>(bench::heap_in_use());
            bench::Stopwatch clock;
            editor::Document alone;
            if (alone.load(lines, std::nullopt) != editor::Document::kLoadOk) return 1;
            bench::figure("engine_load_2g_lines_ms", clock.ms(), "ms");
            bench::figure("engine_load_2g_lines_heap_growth", (static_cast<double>(bench::heap_in_use()) - heap_before) / kMiB,
                          "MiB");
            // And the text view's, binding the document alone.
            zun_app::TextView view;
            view.resize(1000, 800);
            const double heap_view = static_cast<double>(bench::heap_in_use());
            clock.restart();
            view.setDocument(&alone);
            bench::figure("view_bind_2g_lines_ms", clock.ms(), "ms");
            bench::figure("view_bind_2g_lines_heap_growth", (static_cast<double>(bench::heap_in_use()) - heap_view) / kMiB,
                          "MiB");
            view.setDocument(nullptr);
        }
        auto tab = make_tab(plugins);
        if (!load_and_index(*tab, lines, "2g_lines")) return 1;
        if (mode == "--load-only") return 0;
        // The middle of the file.
        const uint64_t middle = tab->document()->table.offset_of_line(tab->document()->table.line_count() / 2);
        tab->view()->reset_carets_to(middle);
        tab->view()->scroll_to_primary();
        typing_latency(*tab, "2g_lines_middle", kKeystrokes);
    }
    {
        bench::warm_page_cache(one_line);
        auto tab = make_tab(plugins);
        if (!load_and_index(*tab, one_line, "1g_one_line")) return 1;
        tab->view()->reset_carets_to(tab->document()->table.size());
        tab->view()->scroll_to_primary();
        typing_latency(*tab, "1g_one_line_end", kOneLineKeystrokes);
    }
    return 0;
}
