// Links: zun_app_search_panel zun_app_editor_tab
// The find-in-files panel, in four figures, each beside its target:
//  1. building the panel (both threads started, theme applied): the first
//     build and the median of twenty (target 30 ms);
//  2. a million results (1,000 generated files of 1,000 matching lines) in
//     the panel's list, the line loader answering on the panel's thread,
//     dragged from top to bottom with the slider held and paged through, so
//     that the sticky header and the scroll tip follow every frame: median,
//     99th percentile and worst frame (target 16 ms);
//     and the chrome's own share of a frame (the sticky header and the
//     tip placed and repainted at one position);
//  3. cancel_search with those million rows listed, on the GUI thread,
//     until the emptied list is painted (target 50 ms);
//  4. destroying the panel while its worker searches the Linux tree
//     ($ZUN_BENCH_CORPUS, scripts/bench_corpus) for a common word
//     (target 200 ms); skipped when there is no tree.
// Generated files live in a temporary folder, in memory where there is one.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/results/search_line_loader.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "frame_times.h"
#include "qt_bench_app.h"

namespace {

using zun_app::FindInFilesDock;
using zun_app::FindInFilesWorker;
using zun_app::MatchSpan;
using zun_app::StoredFile;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void build_figures(editor::PluginManager& plugins) {
    std::vector<double> builds;
    for (int i = 0; i < 21; ++i) {
        const bench::Stopwatch watch;
        auto panel = std::make_unique<FindInFilesDock>(plugins);
        builds.push_back(watch.ms());
        panel.reset();
        settle();
    }
    bench::figure("panel_build_first_ms", builds.front(), "ms");
    builds.erase(builds.begin());
    bench::figure("panel_build_median_ms", bench::median(builds), "ms");
    bench::figure("panel_build_worst_ms", *std::max_element(builds.begin(), builds.end()), "ms");
    bench::figure("panel_build_target_ms", 30, "ms");
}

constexpr int kFiles = 1000;
constexpr int kLines = 1000;

// The generated files and their results, written once.
struct MillionResults {
    std::vector<StoredFile> files;
    QList<int> lines, counts;
    std::vector<QList<MatchSpan>> spans;

    explicit MillionResults(const QString& root) {
        for (int l = 0; l < kLines; ++l) {
            lines << l;
            counts << 1;
        }
        for (int f = 0; f < kFiles; ++f) {
            const std::string path = (root + QStringLiteral("/gen_%1.txt").arg(f)).toStdString();
            QList<MatchSpan> file_spans;
            {
                std::ofstream out(path, std::ios::binary);
                for (int l = 0; l < kLines; ++l) {
                    const std::string prefix = "line " + std::to_string(l) + " of file " + std::to_string(f) + ": some ";
                    out << prefix << "needle text 中文 שלום\n";
                    file_spans << MatchSpan{uint32_t(prefix.size()), 6};
                }
            }
            const QFileInfo info(QString::fromStdString(path));
            files.push_back(StoredFile{info.filePath(), QStringLiteral("gen"), info.size(),
                                       info.lastModified().toMSecsSinceEpoch(), false});
            spans.push_back(std::move(file_spans));
        }
    }
    void fill(FindInFilesDock& panel) const {
        zun_app::SearchResultModel* model = panel.result_model();
        for (int f = 0; f < kFiles; ++f) {
            model->append_file(panel.epoch(), files[size_t(f)], lines, counts, spans[size_t(f)], {});
        }
        model->flush();
        settle();
    }
};

void scroll_and_cancel_figures(editor::PluginManager& plugins, const QString& root) {
    const MillionResults results(root);
    FindInFilesDock panel(plugins);
    panel.loader()->set_query(panel.epoch(), "needle", false, false, false);
    panel.resize(420, 900);
    panel.show();
    results.fill(panel);
    QTreeView* view = panel.result_view();
    QScrollBar* bar = view->verticalScrollBar();
    bench::figure("panel_result_rows", panel.result_model()->rowCount(), "rows");

    const auto frame = [&](bench::Frames& frames, const std::function<void()>& move) {
        const bench::Stopwatch watch;
        const double cpu0 = bench::thread_cpu_ms();
        move();
        const QModelIndex centre = view->indexAt(view->viewport()->rect().center());
        panel.result_model()->ensure_window_around(centre.isValid() ? centre.row() : 0);
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        frames.add(watch.ms(), bench::thread_cpu_ms() - cpu0);
    };
    emit bar->sliderPressed();
    bench::Frames dragging;
    const int steps = 600;
    for (int i = 0; i <= steps; ++i) {
        frame(dragging, [&] { bar->setSliderPosition(int(int64_t(bar->maximum()) * i / steps)); });
    }
    const auto* tip = panel.findChild<QLabel*>(QStringLiteral("scrollTip"));
    bench::figure("panel_scroll_tip_shown", tip != nullptr && tip->isVisible() ? 1 : 0, "");
    // The chrome's own share of a frame: the sticky header and the tip
    // placed and painted at one position.
    bar->setSliderPosition(bar->maximum() / 2);
    QCoreApplication::processEvents();
    std::vector<double> chrome;
    for (int i = 0; i < 200; ++i) {
        const bench::Stopwatch watch;
        panel.update_sticky();
        panel.update_scroll_tip();
        panel.findChild<QWidget*>(QStringLiteral("stickyHeader"))->repaint();
        panel.findChild<QWidget*>(QStringLiteral("scrollTip"))->repaint();
        chrome.push_back(watch.ms());
    }
    bench::figure("panel_chrome_per_frame_median_ms", bench::median(chrome), "ms");
    emit bar->sliderReleased();
    bar->setValue(0);
    bench::Frames paging;
    for (int i = 0; i < 400; ++i) frame(paging, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
    bench::Frames all;
    for (size_t i = 0; i < dragging.wall.size(); ++i) all.add(dragging.wall[i], dragging.cpu[i]);
    for (size_t i = 0; i < paging.wall.size(); ++i) all.add(paging.wall[i], paging.cpu[i]);
    for (const auto& [name, frames] : {std::pair{"panel_scroll_drag", &dragging}, std::pair{"panel_scroll_page", &paging},
                                       std::pair{"panel_scroll_all", &all}}) {
        const std::string base = name;
        bench::figure((base + "_wall_median_ms").c_str(), bench::Frames::percentile(frames->wall, 0.5), "ms");
        bench::figure((base + "_wall_p99_ms").c_str(), bench::Frames::percentile(frames->wall, 0.99), "ms");
        bench::figure((base + "_wall_worst_ms").c_str(), bench::Frames::percentile(frames->wall, 1.0), "ms");
        bench::figure((base + "_cpu_median_ms").c_str(), bench::Frames::percentile(frames->cpu, 0.5), "ms");
        bench::figure((base + "_cpu_p99_ms").c_str(), bench::Frames::percentile(frames->cpu, 0.99), "ms");
    }
    bench::figure("panel_scroll_frame_target_ms", 16, "ms");

    std::vector<double> cancels;
    for (int round = 0; round < 3; ++round) {
        if (round > 0) results.fill(panel);
        view->scrollTo(panel.result_model()->index(500'000), QAbstractItemView::PositionAtTop);
        settle();
        const bench::Stopwatch watch;
        panel.cancel_search();
        view->viewport()->repaint();
        cancels.push_back(watch.ms());
    }
    bench::figure("panel_cancel_1m_rows_median_ms", bench::median(cancels), "ms");
    bench::figure("panel_cancel_1m_rows_worst_ms", *std::max_element(cancels.begin(), cancels.end()), "ms");
    bench::figure("panel_cancel_target_ms", 50, "ms");
}

void destroy_while_searching(editor::PluginManager& plugins) {
    const QString corpus = qEnvironmentVariable("ZUN_BENCH_CORPUS");
    if (corpus.isEmpty() || !QDir(corpus).exists()) {
        std::fprintf(stderr, "find_in_files_panel_bench: no ZUN_BENCH_CORPUS, destroy figure skipped\n");
        return;
    }
    FindInFilesWorker::Root root;
    root.path = corpus;
    const QList<FindInFilesWorker::Root> roots{root};
    std::vector<double> destroys;
    for (int round = 0; round < 5; ++round) {
        auto panel = std::make_unique<FindInFilesDock>(plugins);
        FindInFilesWorker* worker = panel->worker();
        std::atomic<int> reports{0};
        std::atomic<bool> finished{false};
        QObject::connect(worker, &FindInFilesWorker::filesMatched, worker, [&] { ++reports; }, Qt::DirectConnection);
        QObject::connect(worker, &FindInFilesWorker::scanFinished, worker, [&] { finished = true; },
                         Qt::DirectConnection);
        worker->want(1);
        for (int start = 0; start < 2; ++start) {
            QMetaObject::invokeMethod(worker, [worker, roots] { worker->start(roots, "static", false, false, false, 1); },
                                      Qt::QueuedConnection);
        }
        // Well into the run: a few batches of matched files out.
        while (reports.load() < 4 && !finished.load()) QThread::msleep(1);
        const bench::Stopwatch watch;
        panel.reset();
        destroys.push_back(watch.ms());
        settle();
    }
    bench::figure("panel_destroy_searching_median_ms", bench::median(destroys), "ms");
    bench::figure("panel_destroy_searching_worst_ms", *std::max_element(destroys.begin(), destroys.end()), "ms");
    bench::figure("panel_destroy_target_ms", 200, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    editor::PluginManager plugins;
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == "build") build_figures(plugins);
    if (only.isEmpty() || only == "scroll") {
        const auto dir = QDir("/dev/shm").exists() ? std::make_unique<QTemporaryDir>("/dev/shm/zun-bench-XXXXXX")
                                                   : std::make_unique<QTemporaryDir>();
        scroll_and_cancel_figures(plugins, dir->path());
    }
    if (only.isEmpty() || only == "destroy") destroy_while_searching(plugins);
    return 0;
}
