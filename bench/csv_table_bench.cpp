// The table tab over a generated 1 GiB CSV (a byte-order mark, CR LF rows
// of 40 columns: numbers, Cyrillic, CJK and emoji words, quoted cells with
// doubled quotes and line breaks, and two rows holding a 100,000-character
// cell), page cache warm, the tab 1920 x 1080 on the offscreen platform:
// - the first screen painted, from the start of load_file (target 150 ms),
//   and the longest gap of the GUI thread during the open (target 50 ms);
// - the row index complete, against `wc -l` of the file in the same run
//   (target 4 x) and against Python's csv.reader (time and ratio);
// - frames once indexed: the scroll bar moved to its end (the last rows),
//   scattered positions across rows and columns, and the rows around a
//   100,000-character cell (target 16 ms each);
// - the anonymous memory the index holds a row once built (target 8.5 B)
//   and at its peak while building (target 12 B).
// The input is generated in $ZUN_BENCH_DIR and reused.
// Links: zun_app_format_views
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/format_views/table/csv_table_widget.h"
#include "app/format_views/table/view/csv_table_view.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "bench_support.h"
#include "frame_times.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

using zun_app::CsvTableWidget;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kColumns = 40;
// Rows that hold a 100,000-character cell: one near the start, one near the end.
constexpr uint64_t kLongCellRow = 5000;

std::string long_cell() {
    std::string cell = "\"";
    const std::string pieces[] = {"слово ", "漢字", "🙂", "\"\"", "x,y ", "\r\n"};
    for (int chars = 0; chars < 100000;) {
        const std::string& piece = pieces[static_cast<size_t>(chars / 7) % 6];
        cell += piece;
        chars += piece == "\"\"" || piece == "\r\n" ? 1 : static_cast<int>(QString::fromStdString(piece).size());
    }
    return cell + "\"";
}

std::string generated_row(std::mt19937_64& rng, uint64_t row) {
    static const char* const words[] = {"Москва", "東京", "naïve", "😀👍🏽", "Ёлка", "北京市", "plain", "שלום"};
    std::string text;
    for (int c = 0; c < kColumns; ++c) {
        if (c > 0) text += ',';
        const uint64_t r = rng();
        switch (c % 5) {
        case 0: text += std::to_string(row); break;
        case 1: text += std::to_string(static_cast<double>(r % 1000000) / 100.0); break;
        case 2: text += words[r % 8]; break;
        case 3: text += "\"say \"\"" + std::string(words[(r >> 8) % 8]) + "\"\"\""; break;
        default: text += r % 4 == 0 ? "\"two\r\nlines, " + std::to_string(r % 97) + "\"" : std::to_string(r % 9973); break;
        }
    }
    return text + "\r\n";
}

std::filesystem::path generated_table() {
    const std::filesystem::path path = bench::data_dir() / "csv_table_1g.csv";
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == kGiB && !ec) return path;
    const std::filesystem::path partial = path.string() + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    std::mt19937_64 rng(71);
    std::string chunk = "\xEF\xBB\xBF";
    for (int c = 0; c < kColumns; ++c) chunk += (c > 0 ? ",h" : "h") + std::to_string(c);
    chunk += "\r\n";
    uint64_t written = 0;
    const std::string long_one = long_cell();
    for (uint64_t row = 1;; ++row) {
        std::string line = generated_row(rng, row);
        if (row == kLongCellRow) line = "0," + long_one + line.substr(line.find(',', 2));
        if (written + chunk.size() + line.size() + long_one.size() + 4096 >= kGiB) break;
        chunk += line;
        if (chunk.size() >= 8 * kMiB) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            written += chunk.size();
            chunk.clear();
        }
    }
    // The last row fills the file to 1 GiB exactly and holds a long cell too.
    const uint64_t rest = kGiB - written - chunk.size();
    std::string last = "1," + long_one + ",";
    last += std::string(rest - last.size() - 2, 'z');
    chunk += last + "\r\n";
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out.close();
    std::filesystem::rename(partial, path, ec);
    return path;
}

// The largest RssAnon seen while it lives, sampled every millisecond.
class PeakAnon {
public:
    PeakAnon() : peak_(bench::anon_mib()), thread_([this] { run(); }) {}
    ~PeakAnon() { stop(); }
    double stop() {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
        }
        return std::max(peak_.load(), bench::anon_mib());
    }

private:
    void run() {
        while (!done_) {
            const double now = bench::anon_mib();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<bool> done_{false};
    std::atomic<double> peak_;
    std::thread thread_;
};

double run_ms(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    bench::Stopwatch clock;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return -1;
    const double ms = clock.ms();
    if (output != nullptr) *output = process.readAllStandardOutput();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const std::filesystem::path path = generated_table();
    bench::warm_page_cache(path);

    // The look the program runs with: its style, palette and style sheets.
    zun_app::ThemeManager::instance().apply();
    editor::PluginManager plugins;
    CsvTableWidget tab(plugins);
    tab.resize(1920, 1080);
    tab.show();
    bench::pump_until([] { return false; }, 100);

    // The open: first screen, GUI gaps, index, memory.
    bench::PaintCounter paints;
    tab.view()->viewport()->installEventFilter(&paints);
    double longest_gap = 0;
    bench::Stopwatch since_tick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap = std::max(longest_gap, since_tick.ms());
        since_tick.restart();
    });
    ticker.start(1);
    bench::pump_until([] { return false; }, 50);

    const double anon_before = bench::anon_mib();
    PeakAnon peak;
    bench::Stopwatch clock;
    since_tick.restart();
    if (!tab.load_file(path)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), tab.failure_reason().c_str());
        return 1;
    }
    const double load_call_ms = clock.ms();
    longest_gap = std::max(longest_gap, load_call_ms);
    const int wanted_rows = tab.view()->visible_row_count() + 1;
    const int painted_before = paints.paints;
    bench::pump_until([&] { return paints.paints > painted_before && tab.model()->row_count() > wanted_rows; }, 30000);
    const double first_screen = clock.ms();
    const bool indexed = bench::pump_until([&] { return !tab.indexing(); }, 600000);
    const double index_ms = clock.ms();
    ticker.stop();
    const double anon_peak = peak.stop();
    bench::pump_until([] { return false; }, 100);
    const double anon_after = bench::anon_mib();
    const double rows = tab.model()->row_count();

    bench::figure("csv_1g_load_file_ms", load_call_ms, "ms");
    bench::figure("csv_1g_first_screen_ms", first_screen, "ms");      // target: <= 150 ms
    bench::figure("csv_1g_longest_gui_gap_ms", longest_gap, "ms");    // target: <= 50 ms
    bench::figure("csv_1g_indexed", indexed ? 1 : 0, "bool");
    bench::figure("csv_1g_rows", rows, "rows");
    bench::figure("csv_1g_index_ms", index_ms, "ms");
    bench::figure("csv_1g_index_bytes_per_row", static_cast<double>(tab.model()->index_memory_bytes()) / rows, "B");
    bench::figure("csv_1g_anon_bytes_per_row", (anon_after - anon_before) * kMiB / rows, "B");       // target: <= 8.5
    bench::figure("csv_1g_anon_peak_bytes_per_row", (anon_peak - anon_before) * kMiB / rows, "B");  // target: <= 12

    const double wc_ms = run_ms(QStringLiteral("wc"), {QStringLiteral("-l"), QString::fromStdString(path.string())});
    bench::figure("csv_1g_wc_l_ms", wc_ms, "ms");
    bench::figure("csv_1g_index_over_wc_l", wc_ms > 0 ? index_ms / wc_ms : -1, "ratio");  // target: <= 4

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) {
        QByteArray counted;
        const double python_ms = run_ms(
            python,
            {QStringLiteral("-c"),
             QStringLiteral("import csv,sys\nn=0\nfor _ in csv.reader(open(sys.argv[1], newline='', "
                            "encoding='utf-8-sig')): n+=1\nprint(n)"),
             QString::fromStdString(path.string())},
            &counted);
        bench::figure("csv_1g_python_csv_reader_ms", python_ms, "ms");
        bench::figure("csv_1g_python_over_index", python_ms > 0 ? python_ms / index_ms : -1, "ratio");
        bench::figure("csv_1g_rows_agree_with_python", counted.trimmed().toDouble() == rows ? 1 : 0, "bool");
    }

    // Frames once indexed: the time on the clock and the GUI thread's own
    // processor time (the machine may be shared), each frame from the
    // scroll to the end of the paint.
    QScrollBar* vertical = tab.view()->verticalScrollBar();
    QScrollBar* horizontal = tab.view()->horizontalScrollBar();
    const auto frame = [&](int top, int left, bench::Frames& into) {
        const double cpu = bench::thread_cpu_ms();
        bench::Stopwatch wall;
        vertical->setValue(top);
        horizontal->setValue(left);
        tab.view()->viewport()->repaint();
        into.add(wall.ms(), bench::thread_cpu_ms() - cpu);
    };

    bench::Frames end;
    frame(vertical->maximum(), 0, end);
    end.print("csv_1g_end_frame");  // target: <= 16 ms

    std::mt19937 rng(5);
    bench::Frames scattered;
    for (int i = 0; i < 200; ++i) {
        frame(static_cast<int>(rng() % static_cast<unsigned>(vertical->maximum())) + 1,
              static_cast<int>(rng() % static_cast<unsigned>(std::max(1, horizontal->maximum()))), scattered);
    }
    scattered.print("csv_1g_scattered_frame");  // target: <= 16 ms each

    // The rows around a 100,000-character cell, scrolled there and painted.
    bench::Frames long_cell;
    for (int top = static_cast<int>(kLongCellRow) - 40; top <= static_cast<int>(kLongCellRow); top += 2) {
        frame(top, 0, long_cell);
    }
    const int last_top = vertical->maximum();
    for (int top = last_top - 40; top <= last_top; top += 2) frame(top, 0, long_cell);
    long_cell.print("csv_1g_long_cell_frame");  // target: <= 16 ms each
    return 0;
}
