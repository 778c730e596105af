// Links: zun_app_search_panel zun_app_editor_tab
// The find-in-files result list and its line loader, in four figures:
//  1. a million results (1,000 generated files of 1,000 matching lines) in a
//     QTreeView over the result model and row painter, the line loader
//     answering on its own thread: frame times of paging and of dragging the
//     scroll bar from top to bottom, and the view's own heap bytes per row;
//  2. a 5,000-row window over 500 files (512 KiB each), warm, beside
//     `rg -n -F` of the literal over the same files;
//  3. a 1 GiB one-line file whose match lies near its end, shown in the
//     list and in the preview, while a 10 ms timer on the GUI thread records
//     its largest gap; the loader thread's time beside `wc -c`;
//  4. 100 matching lines near the end of a 2 GiB log: the first window
//     beside `wc -l`, then a window elsewhere and back (kept line starts).
// Generated files live in a temporary folder and are removed as soon as
// their figure is taken.
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/search_panel/preview/search_fragment.h"
#include "app/search_panel/results/search_line_loader.h"
#include "app/search_panel/results/search_result_delegate.h"
#include "app/search_panel/results/search_result_model.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "frame_times.h"
#include "qt_bench_app.h"

namespace {

using zun_app::LineRequest;
using zun_app::LoadedLine;
using zun_app::MatchSpan;
using zun_app::SearchLineLoader;
using zun_app::SearchResultModel;
using zun_app::StoredFile;

constexpr quint64 kEpoch = 1;

struct Stamp {
    int64_t size = 0;
    int64_t ms = 0;
};
Stamp stamp(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {int64_t(st.st_size), (int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec) / 1'000'000};
}

double run_ms(const std::string& command) {
    const bench::Stopwatch watch;
    const int rc = std::system((command + " > /dev/null 2>&1").c_str());
    (void)rc;
    return watch.ms();
}

size_t heap_bytes() { return mallinfo2().uordblks; }

// The loader on its own thread, wired to the model as the panel wires them.
struct Wired {
    SearchResultModel model;
    SearchLineLoader* loader = new SearchLineLoader;
    QThread thread;
    Wired() {
        loader->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, loader, &QObject::deleteLater);
        loader->set_query(kEpoch, "needle", false, false, false);
        QObject::connect(&model, &SearchResultModel::windowRequested, &model,
                         [this](quint64 epoch, quint64 generation, const QList<LineRequest>& requests) {
                             loader->supersede(generation);
                             QMetaObject::invokeMethod(loader, [l = loader, epoch, generation, requests] {
                                 l->load(epoch, generation, requests);
                             }, Qt::QueuedConnection);
                         });
        QObject::connect(loader, &SearchLineLoader::linesLoaded, &model, &SearchResultModel::apply_lines,
                         Qt::QueuedConnection);
        model.reset(kEpoch);
        thread.start();
    }
    ~Wired() {
        loader->set_query(kEpoch + 1, "", false, false, false);
        thread.quit();
        thread.wait();
    }
};

void million_rows(const QString& root) {
    constexpr int kFiles = 1000;
    constexpr int kLines = 1000;
    Wired wired;
    for (int f = 0; f < kFiles; ++f) {
        const std::string path = (root + QStringLiteral("/gen_%1.txt").arg(f)).toStdString();
        {
            std::ofstream out(path, std::ios::binary);
            for (int l = 0; l < kLines; ++l) out << "line " << l << " of file " << f << ": some needle text 中文\n";
        }
        const Stamp s = stamp(path);
        QList<int> lines, counts;
        QList<MatchSpan> spans;
        for (int l = 0; l < kLines; ++l) {
            const std::string prefix = "line " + std::to_string(l) + " of file " + std::to_string(f) + ": some ";
            lines << l;
            counts << 1;
            spans << MatchSpan{uint32_t(prefix.size()), 6};
        }
        wired.model.append_file(kEpoch, StoredFile{QString::fromStdString(path), "gen", s.size, s.ms, false}, lines,
                                counts, spans, {});
    }
    wired.model.flush();

    const size_t before = heap_bytes();
    auto* view = new QTreeView;
    zun_app::SearchResultDelegate delegate;
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(false);
    view->setItemDelegate(&delegate);
    view->setModel(&wired.model);
    view->resize(900, 700);
    view->show();
    QCoreApplication::processEvents();
    const int rows = wired.model.rowCount();
    bench::figure("result_rows", rows, "rows");
    bench::figure("result_view_bytes_per_row", double(heap_bytes() - before) / rows, "B");

    QScrollBar* bar = view->verticalScrollBar();
    const auto frame = [&](bench::Frames& frames, const std::function<void()>& move) {
        const bench::Stopwatch watch;
        const double cpu0 = bench::thread_cpu_ms();
        move();
        const QModelIndex top = view->indexAt(QPoint(5, 5));
        wired.model.ensure_window_around(top.isValid() ? top.row() : 0);
        wired.model.request_missing();
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        frames.add(watch.ms(), bench::thread_cpu_ms() - cpu0);
    };
    bench::Frames paging;
    for (int i = 0; i < 400; ++i) frame(paging, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
    paging.print("result_paging");
    bench::Frames dragging;
    const int steps = 600;
    for (int i = 0; i <= steps; ++i) {
        frame(dragging, [&] {
            bar->setSliderPosition(int(int64_t(bar->maximum()) * i / steps));
        });
    }
    dragging.print("result_dragging");
    // The 99th percentile the target names.
    bench::figure("result_paging_wall_p99_ms", bench::Frames::percentile(paging.wall, 0.99), "ms");
    bench::figure("result_dragging_wall_p99_ms", bench::Frames::percentile(dragging.wall, 0.99), "ms");
    delete view;
    for (int f = 0; f < kFiles; ++f) QFile::remove(root + QStringLiteral("/gen_%1.txt").arg(f));
}

void window_over_500_files(const QString& root) {
    constexpr int kFiles = 500;
    constexpr int kRowsPerFile = 10;
    const QString folder = root + "/five";
    QDir().mkpath(folder);
    QList<LineRequest> requests;
    for (int f = 0; f < kFiles; ++f) {
        const std::string path = (folder + QStringLiteral("/f%1.log").arg(f)).toStdString();
        std::string body;
        body.reserve(512 << 10);
        int line = 0;
        QList<int> lines;
        QList<QList<MatchSpan>> spans;
        while (body.size() < (512u << 10) - 100) {
            const bool hit = line % 997 == 5 && lines.size() < kRowsPerFile;
            body += hit ? "entry with needle inside, строка " : "plain entry without it, строка ";
            body += std::to_string(line) + "\n";
            if (hit) {
                lines << line;
                spans << QList<MatchSpan>{MatchSpan{11, 6}};
            }
            ++line;
        }
        std::ofstream(path, std::ios::binary).write(body.data(), std::streamsize(body.size()));
        const Stamp s = stamp(path);
        requests.append(LineRequest{f, QString::fromStdString(path), s.size, s.ms, lines, spans});
    }
    SearchLineLoader loader;
    loader.set_query(kEpoch, "needle", false, false, false);
    int answered = 0;
    QObject::connect(&loader, &SearchLineLoader::linesLoaded,
                     [&](quint64, const QList<LoadedLine>& lines) { answered += int(lines.size()); });
    const std::string rg = "rg -n -F needle " + folder.toStdString();
    run_ms(rg);  // warm
    std::vector<double> ours, theirs;
    for (int run = 0; run < 5; ++run) {
        answered = 0;
        const bench::Stopwatch watch;
        loader.load(kEpoch, 1, requests);
        ours.push_back(watch.ms());
        theirs.push_back(run_ms(rg));
    }
    bench::figure("window_5000_rows", answered, "rows");
    bench::figure("window_5000_loader_ms", bench::median(ours), "ms");
    bench::figure("window_5000_rg_ms", bench::median(theirs), "ms");
    bench::figure("window_5000_ratio", bench::median(ours) / bench::median(theirs), "x");
    QDir(folder).removeRecursively();
}

void one_line_gigabyte(const QString& root, editor::PluginManager& plugins) {
    const std::string path = (root + "/one_line.txt").toStdString();
    const uint64_t size = uint64_t{1} << 30;
    uint64_t column = 0;
    {
        std::ofstream out(path, std::ios::binary);
        const std::string piece = " мир 中文 text";
        std::string block;
        while (block.size() < (1u << 20)) block += piece;
        uint64_t written = 0;
        while (written + block.size() < size - 4096) {
            out.write(block.data(), std::streamsize(block.size()));
            written += block.size();
        }
        column = written;
        out << "needle";
        out << std::string(size - written - 6, 'z');
    }
    const Stamp s = stamp(path);
    bench::figure("one_line_wc_c_ms", run_ms("wc -c " + path), "ms");

    // The probe: a 10 ms timer on the GUI thread.
    double worst_gap = 0;
    QElapsedTimer since;
    since.start();
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worst_gap = std::max(worst_gap, double(since.restart()));
    });
    probe.start();

    Wired wired;
    double loader_ms = 0;
    QObject::connect(wired.loader, &SearchLineLoader::linesLoaded, wired.loader, [&, t = std::make_shared<bench::Stopwatch>()] {
        loader_ms = t->ms();
    }, Qt::DirectConnection);
    const bench::Stopwatch list_watch;
    wired.model.append_file(kEpoch, StoredFile{QString::fromStdString(path), "big", s.size, s.ms, false}, {0}, {1},
                            {MatchSpan{uint32_t(std::min<uint64_t>(column, UINT32_MAX)), 6}}, {});
    wired.model.flush();
    wired.model.ensure_window_around(0);
    wired.model.request_missing();
    while (!wired.model.data(wired.model.index(1), SearchResultModel::LoadedRole).toBool()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    bench::figure("one_line_list_ms", list_watch.ms(), "ms");
    bench::figure("one_line_loader_thread_ms", loader_ms, "ms");

    zun_app::SearchFragment fragment(plugins);
    fragment.resize(800, 300);
    fragment.show();
    const bench::Stopwatch preview_watch;
    fragment.show_target(zun_app::FragmentTarget{
        StoredFile{QString::fromStdString(path), "big", s.size, s.ms, false}, 0,
        {MatchSpan{uint32_t(std::min<uint64_t>(column, UINT32_MAX)), 6}}, "needle", false, false, false});
    bench::figure("one_line_preview_show_ms", preview_watch.ms(), "ms");
    auto* position = fragment.findChild<QLabel*>("position");
    while (!position->text().contains(QLatin1Char(':'))) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    bench::figure("one_line_preview_column_ms", preview_watch.ms(), "ms");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    probe.stop();
    bench::figure("one_line_gui_worst_gap_ms", worst_gap, "ms");
    fragment.clear();
    std::filesystem::remove(path);
}

void two_gigabyte_log(const QString& root) {
    const std::string path = (root + "/big.log").toStdString();
    const uint64_t size = uint64_t{2} << 30;
    std::vector<int> hits;
    {
        std::ofstream out(path, std::ios::binary);
        std::string block;
        uint64_t written = 0;
        int line = 0;
        std::vector<int> candidates;
        while (written < size) {
            block.clear();
            while (block.size() < (4u << 20)) {
                const bool near_end = written + block.size() > size - (16u << 20);
                const bool hit = near_end && hits.size() < 100 && line % 1000 == 0;
                block += hit ? "2026-12-27 12:00:00 ERROR needle found in request " : "2026-12-27 12:00:00 INFO request served ";
                block += std::to_string(line) + "\n";
                if (hit) hits.push_back(line);
                ++line;
            }
            out.write(block.data(), std::streamsize(block.size()));
            written += block.size();
        }
    }
    const Stamp s = stamp(path);
    run_ms("wc -l " + path);  // warm
    const double wc = run_ms("wc -l " + path);
    bench::figure("log_2g_wc_l_ms", wc, "ms");

    SearchLineLoader loader;
    loader.set_query(kEpoch, "needle", false, false, false);
    LineRequest near_end{0, QString::fromStdString(path), s.size, s.ms, {}, {}};
    for (const int h : hits) {
        near_end.lines << h;
        near_end.spans << QList<MatchSpan>{MatchSpan{26, 6}};
    }
    LineRequest away = near_end;
    away.lines = {10, 20, 30};
    away.spans = {{}, {}, {}};
    const bench::Stopwatch first;
    loader.load(kEpoch, 1, {near_end});
    const double first_ms = first.ms();
    loader.load(kEpoch, 1, {away});
    const bench::Stopwatch back;
    loader.load(kEpoch, 1, {near_end});
    const double back_ms = back.ms();
    bench::figure("log_2g_first_window_ms", first_ms, "ms");
    bench::figure("log_2g_first_vs_wc_l", first_ms / wc, "x");
    bench::figure("log_2g_back_window_ms", back_ms, "ms");
    bench::figure("log_2g_back_vs_first", back_ms / first_ms, "x");
    std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    zun_app::register_search_records();
    QTemporaryDir dir;
    editor::PluginManager plugins;
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == "million") million_rows(dir.path());
    if (only.isEmpty() || only == "window") window_over_500_files(dir.path());
    if (only.isEmpty() || only == "oneline") one_line_gigabyte(dir.path(), plugins);
    if (only.isEmpty() || only == "log") two_gigabyte_log(dir.path());
    return 0;
}
