// Editor tab figures of saving and watching on the offscreen platform:
// - a 1 GiB mapped document with one edit saved through the tab: the wall
//   time against copying the same file with `dd ... conv=fsync` on the same
//   disk in this run, before and after the save (target: <= 1.2 x their
//   mean), and the GUI thread's frames while the save writes on its worker,
//   as the gaps a 5 ms timer sees and as the processor time the GUI thread
//   spent between two of its ticks (target: none over 16 ms);
// - a 2 GiB mapped document with one edit saved through the tab (throughput
//   and heap growth, sampled while the write runs), and the cost of a
//   watcher notification whose disk stamp is unchanged on that document.
// With the argument "1g" only the 1 GiB save runs.
// Links: zun_app_editor_tab
#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

using zun_app::EditorWidget;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kNotifications = 2000;

// The wall time of copying `from` to `to` with dd, synced at the end; < 0
// when dd failed.
double dd_copy_ms(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::string command = "dd if='" + from.string() + "' of='" + to.string() + "' bs=1M conv=fsync status=none";
    bench::Stopwatch clock;
    const int status = std::system(command.c_str());
    const double ms = clock.ms();
    std::error_code ec;
    std::filesystem::remove(to, ec);
    return status == 0 ? ms : -1;
}

// Saves a mapped 1 GiB file with one edit beside itself while a 5 ms timer
// samples the GUI thread.
bool save_1g_off_the_gui_thread(editor::PluginManager& plugins) {
    const std::filesystem::path lines = bench::generated_lines("editor_tab_bench_1g.txt", kGiB, 80);
    if (lines.empty()) return false;
    const std::filesystem::path target = bench::data_dir() / "editor_tab_save_bench_1g_out.txt";
    bench::warm_page_cache(lines);
    const double dd_before_ms = dd_copy_ms(lines, target);

    auto tab = std::make_unique<EditorWidget>(plugins, nullptr);
    tab->resize(1000, 800);
    tab->show();
    bool indexed = false;
    QObject::connect(tab.get(), &EditorWidget::indexFinalized, [&indexed] { indexed = true; });
    if (tab->load_file(lines, std::nullopt) != EditorWidget::kLoaded || !tab->document()->table.is_mapped()) return false;
    if (tab->document()->table.is_progressive()) bench::pump_until([&] { return indexed; }, 180000);
    const editor::PieceTable& table = tab->document()->table;
    tab->view()->reset_carets_to(table.offset_of_line(table.line_count() / 2));
    tab->edit_controller()->type_text(QStringLiteral("edit"));
    // The edit's own frame is painted before the save starts: it is the
    // typing's cost, not the save's.
    bench::PaintCounter paints;
    tab->view()->viewport()->installEventFilter(&paints);
    bench::pump_until([&paints] { return paints.paints > 0; }, 10000);
    tab->view()->viewport()->removeEventFilter(&paints);
    bench::warm_page_cache(lines);

    // Each frame as the wall-clock gap between two ticks (which on a loaded
    // machine holds the waits for a processor too) and as the processor
    // time the GUI thread spent in it.
    std::vector<double> gaps;
    std::vector<double> busy;
    bench::Stopwatch since;
    double cpu_before = bench::thread_cpu_ms();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        gaps.push_back(since.ms());
        since.restart();
        const double cpu = bench::thread_cpu_ms();
        busy.push_back(cpu - cpu_before);
        cpu_before = cpu;
    });
    QStringList progress;
    QObject::connect(tab.get(), &EditorWidget::saveProgress, [&](const QString& text) { progress << text; });
    probe.start(5);
    since.restart();
    cpu_before = bench::thread_cpu_ms();
    bench::Stopwatch clock;
    const bool saved = tab->save_as(target);
    const double save_ms = clock.ms();
    gaps.push_back(since.ms());
    busy.push_back(bench::thread_cpu_ms() - cpu_before);
    probe.stop();
    std::error_code ec;
    const uint64_t written = std::filesystem::file_size(target, ec);
    // The shared disk's speed drifts: the copy is timed before and after the
    // save, and the save is held against their mean.
    const std::filesystem::path copy = bench::data_dir() / "editor_tab_save_bench_1g_copy.txt";
    bench::warm_page_cache(lines);
    const double dd_after_ms = dd_copy_ms(lines, copy);
    const double dd_ms = dd_before_ms > 0 && dd_after_ms > 0 ? (dd_before_ms + dd_after_ms) / 2 : -1;
    bench::figure("save_1g_mapped_one_edit_ok", saved && written == table.size() ? 1 : 0, "bool");
    bench::figure("save_1g_mapped_one_edit_ms", save_ms, "ms");
    bench::figure("save_1g_dd_fsync_before_ms", dd_before_ms, "ms");
    bench::figure("save_1g_dd_fsync_after_ms", dd_after_ms, "ms");
    bench::figure("save_1g_over_dd_fsync", dd_ms > 0 ? save_ms / dd_ms : -1, "ratio");  // target: <= 1.2
    bench::figure("save_1g_gui_frames", static_cast<double>(gaps.size()), "frames");
    bench::figure("save_1g_gui_frame_p95_ms", bench::p95(gaps), "ms");
    bench::figure("save_1g_gui_frame_max_ms", *std::max_element(gaps.begin(), gaps.end()), "ms");  // target: <= 16 ms
    bench::figure("save_1g_gui_thread_time_per_frame_max_ms", *std::max_element(busy.begin(), busy.end()),
                  "ms");  // target: <= 16 ms
    bench::figure("save_1g_progress_texts", static_cast<double>(progress.size()), "texts");
    tab.reset();
    std::filesystem::remove(target, ec);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "editor-save-data-XXXXXX").string()));
    if (!data_home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    editor::PluginManager plugins;
    if (!save_1g_off_the_gui_thread(plugins)) {
        std::fprintf(stderr, "the 1 GiB save did not run\n");
        return 1;
    }
    if (argc > 1 && std::string(argv[1]) == "1g") return 0;

    const std::filesystem::path lines = bench::generated_lines("editor_tab_bench_2g.txt", 2 * kGiB, 80);
    if (lines.empty()) {
        std::fprintf(stderr, "cannot generate the input file\n");
        return 1;
    }
    bench::warm_page_cache(lines);
    auto tab = std::make_unique<EditorWidget>(plugins, nullptr);
    tab->resize(1000, 800);
    tab->show();
    bool indexed = false;
    QObject::connect(tab.get(), &EditorWidget::indexFinalized, [&indexed] { indexed = true; });
    if (tab->load_file(lines, std::nullopt) != EditorWidget::kLoaded || !tab->document()->table.is_mapped()) {
        std::fprintf(stderr, "cannot map %s\n", lines.c_str());
        return 1;
    }
    if (tab->document()->table.is_progressive()) bench::pump_until([&] { return indexed; }, 180000);

    // A notification of a change that is not one: the stamp still matches.
    {
        bench::Stopwatch clock;
        for (int i = 0; i < kNotifications; ++i) tab->on_file_changed(QString());
        bench::figure("notification_unchanged_stamp_2g_ms", clock.ms() / kNotifications, "ms");
        bench::figure("notification_unchanged_stamp_2g_reloaded", tab->external_change_pending() ? 1 : 0, "bool");
    }

    // One edit in the middle, then Save As beside the source.
    const editor::PieceTable& table = tab->document()->table;
    tab->view()->reset_carets_to(table.offset_of_line(table.line_count() / 2));
    tab->edit_controller()->type_text(QStringLiteral("edit"));
    const std::filesystem::path target = bench::data_dir() / "editor_tab_save_bench_out.txt";
    std::error_code ec;
    std::filesystem::remove(target, ec);

    const uint64_t heap_before = bench::heap_in_use();
    bench::PeakHeap peak;
    bench::Stopwatch clock;
    const bool saved = tab->save_as(target);
    const double seconds = clock.seconds();
    const uint64_t heap_peak = peak.stop();
    const uint64_t written = std::filesystem::file_size(target, ec);
    bench::figure("save_2g_mapped_one_edit_ok", saved && written == table.size() ? 1 : 0, "bool");
    bench::figure("save_2g_mapped_one_edit_ms", seconds * 1000, "ms");
    bench::figure("save_2g_mapped_one_edit_throughput", static_cast<double>(written) / kMiB / seconds, "MB/s");
    bench::figure("save_2g_mapped_one_edit_peak_heap_growth",
                  (static_cast<double>(heap_peak) - static_cast<double>(heap_before)) / kMiB, "MiB");
    tab.reset();
    std::filesystem::remove(target, ec);
    return saved ? 0 : 1;
}
