// The folders panel in a real window on a virtual X server of its own
// (1280 × 800; offscreen when Xvfb is not installed):
// - a tree of 1,000 folders of 1,000 files, all expanded, scrolled page by
//   page: the frame time at p50 and p99, and the memory per row;
// - expanding a folder of 100,000 and of 1,000,000 entries: the longest gap
//   a 10 ms probe timer sees, and the time until every row is shown against
//   `find DIR -mindepth 1 -maxdepth 1 -printf '%Y %f\n'` over the same folder;
// - refreshing the listed folder of 100,000 entries after one file came:
//   the GUI thread's processor time until the new row is painted;
// - a root on a mount that never answers, expanded and refreshed while the
//   panel repaints: the longest gap of the probe;
// - the Linux source tree ($ZUN_BENCH_CORPUS) as a free root: the first
//   frame with its row after add_root, and with its top-level entries after
//   it is expanded.
// The folders are made in /dev/shm where there is one, as hard links to one
// file per folder (a million inodes would hold a gigabyte there), and
// removed at the end.
// Links: zun_app_projects
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/projects/panels/multi_root_file_model.h"
#include "app/projects/panels/project_tree_panel.h"
#include "bench_support.h"
#include "qt_bench_app.h"
#include "virtual_screen.h"

namespace {

namespace fs = std::filesystem;
using zun_app::MultiRootFileModel;
using zun_app::ProjectTreePanel;

constexpr int kProbeMs = 10;

// Runs the event loop until `done` holds, sleeping while no event comes:
// the GUI thread's processor time then counts only the work done.
template <class Done>
bool wait_idle_until(Done done, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    QTimer deadline;
    deadline.start(timeout_ms);
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double thread_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// `count` names in `folder`, hard links to one file.
void fill_folder(const fs::path& folder, int count, const std::string& prefix) {
    fs::create_directories(folder);
    const fs::path first = folder / (prefix + "0.txt");
    std::ofstream(first).put('x');
    for (int i = 1; i < count; ++i) {
        const fs::path link = folder / (prefix + std::to_string(i) + ".txt");
        ::link(first.c_str(), link.c_str());
    }
}

// The longest time between two ticks of a 10 ms timer while it runs.
class Probe {
public:
    Probe() {
        timer_.setInterval(kProbeMs);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
    }
    void start() {
        worst_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop() {
        timer_.stop();
        return worst_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double worst_ = 0;
};

// Paints of the tree's viewport, with a condition checked after each.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* viewport) : viewport_(viewport) { viewport_->installEventFilter(this); }
    ~FrameWatch() override { viewport_->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport_ && event->type() == QEvent::Paint) ++paints;
        return false;
    }

private:
    QWidget* viewport_;
};

double find_ms(const fs::path& folder) {
    QElapsedTimer clock;
    clock.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {QString::fromStdString(folder.string()), "-mindepth", "1", "-maxdepth", "1",
                                        "-printf", "%Y %f\n"});
    find.waitForFinished(-1);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

QModelIndex top_row(const MultiRootFileModel* model, const QString& path) {
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data(MultiRootFileModel::PathRole).toString() == path) return model->index(r, 0);
    }
    return {};
}

// The panel with one project open, so that its header and separator rows
// carry their widgets as they do in use.
struct Fixture {
    ProjectTreePanel panel;
    QTreeView* tree = nullptr;
    MultiRootFileModel* model = nullptr;
    explicit Fixture(const fs::path& project) {
        fs::create_directories(project);
        const QString folder = QString::fromStdString(project.string());
        panel.set_projects({{folder + "/.zun/.zunproject", QStringLiteral("Bench"), {{folder, false}}}});
        panel.setGeometry(0, 0, 360, bench::kScreenHeight);
        panel.show();
        tree = panel.findChild<QTreeView*>(QStringLiteral("foldersTree"));
        model = qobject_cast<MultiRootFileModel*>(tree->model());
        bench::pump_until([&] { return panel.isVisible(); }, 5000);
    }
    bool idle(double timeout_ms) {
        return bench::pump_until([&] { return !model->busy(); }, timeout_ms);
    }
};

void scroll_million_rows(const fs::path& base) {
    const fs::path tree_dir = base / "tree";
    for (int f = 0; f < 1000; ++f) fill_folder(tree_dir / ("folder" + std::to_string(f)), 1000, "file_");
    const uint64_t heap_before = bench::heap_in_use();
    const double anon_before = bench::anon_mib();
    {
        Fixture fx(base / "project");
        const QString root = QString::fromStdString(tree_dir.string());
        fx.panel.add_root(root);
        fx.tree->expand(top_row(fx.model, root));
        bench::pump_until([&] { return !fx.model->busy() && fx.model->rowCount(top_row(fx.model, root)) == 1000; },
                          600000);
        fx.tree->expandAll();
        const int folders = fx.model->rowCount(top_row(fx.model, root));
        bench::pump_until([&] {
            if (fx.model->busy()) return false;
            const QModelIndex r = top_row(fx.model, root);
            for (int f = 0; f < folders; ++f) {
                if (fx.model->rowCount(fx.model->index(f, 0, r)) != 1000) return false;
            }
            return true;
        }, 1800000);
        fx.tree->doItemsLayout();
        QCoreApplication::processEvents();
        const double rows = 1.0 + folders + folders * 1000.0;
        bench::figure("folders_rows_loaded", rows, "rows");
        bench::figure("folders_heap_per_row", static_cast<double>(bench::heap_in_use() - heap_before) / rows, "bytes");
        bench::figure("folders_anon_rss_per_row", (bench::anon_mib() - anon_before) * 1048576.0 / rows, "bytes");

        QScrollBar* bar = fx.tree->verticalScrollBar();
        std::vector<double> frames;
        const int runs = 8;
        const int pages_per_run = 400;
        for (int run = 0; run < runs; ++run) {
            bar->setValue(static_cast<int>(static_cast<double>(bar->maximum()) * run / runs));
            fx.tree->viewport()->repaint();
            for (int page = 0; page < pages_per_run && bar->value() < bar->maximum(); ++page) {
                QElapsedTimer frame;
                frame.start();
                bar->setValue(bar->value() + bar->pageStep());
                fx.tree->viewport()->repaint();
                QCoreApplication::processEvents();
                frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
            }
        }
        bench::figure("folders_scroll_frame_p50", percentile(frames, 0.50), "ms");
        bench::figure("folders_scroll_frame_p99", percentile(frames, 0.99), "ms");
        bench::figure("folders_scroll_frames", static_cast<double>(frames.size()), "frames");
    }
    fs::remove_all(tree_dir);
}

void measure_expansion(const fs::path& folder, int entries, const char* label, double find_time);

void expand_big_folder(const fs::path& base, int entries, const char* label) {
    const fs::path folder = base / (std::string("flat") + label);
    fill_folder(folder, entries, "entry_");
    find_ms(folder);  // warm the caches the listing reads too
    const double find_time = find_ms(folder);
    measure_expansion(folder, entries, label, find_time);
    fs::remove_all(folder);
}

void measure_expansion(const fs::path& folder, int entries, const char* label, double find_time) {
    Fixture fx(folder.parent_path() / "project");
    const QString root = QString::fromStdString(folder.string());
    fx.panel.add_root(root);
    fx.idle(10000);
    FrameWatch frames(fx.tree->viewport());
    Probe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    fx.tree->expand(top_row(fx.model, root));
    int paints_at_end = -1;
    bench::pump_until([&] {
        if (paints_at_end < 0 && !fx.model->busy() && fx.model->rowCount(top_row(fx.model, root)) == entries) {
            paints_at_end = frames.paints;
            fx.tree->viewport()->update();
        }
        return paints_at_end >= 0 && frames.paints > paints_at_end;
    }, 600000);
    const double shown = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double gap = probe.stop();
    const std::string name = std::string("folders_expand_") + label;
    bench::figure((name + "_max_probe_gap").c_str(), gap, "ms");
    bench::figure((name + "_all_rows_shown").c_str(), shown, "ms");
    bench::figure((std::string("find_") + label).c_str(), find_time, "ms");
    bench::figure((name + "_vs_find").c_str(), shown / find_time, "x");
    {
        std::vector<double> layouts;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            fx.tree->doItemsLayout();
            layouts.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        bench::figure((name + "_view_layout").c_str(), bench::median(layouts), "ms");
    }

    if (entries == 100000) {
        // One file more in the listed, watched folder.
        FrameWatch after(fx.tree->viewport());
        const double cpu_before = thread_cpu_ms();
        std::ofstream(folder / "entry_new_one.txt").put('y');
        const QString added = root + "/entry_new_one.txt";
        int painted_at = -1;
        wait_idle_until([&] {
            if (painted_at < 0 && !fx.model->busy() && fx.model->rowCount(top_row(fx.model, root)) == entries + 1)
                painted_at = after.paints;
            if (painted_at < 0) return false;
            if (after.paints == painted_at) fx.tree->viewport()->update();
            return after.paints > painted_at;
        }, 60000);
        bench::figure("folders_refresh_100k_gui_cpu", thread_cpu_ms() - cpu_before, "ms");
    }
}

// A folder source whose listings and checks of one folder never return, as
// on a mount that does not answer (released at the end of the run).
class StuckSource : public zun_app::FolderSource {
public:
    explicit StuckSource(QString stuck) : stuck_(std::move(stuck)) {}
    zun_app::FolderListing list(const QString& folder) const override {
        wait_if_stuck(folder);
        return zun_app::disk_folder_source()->list(folder);
    }
    bool exists(const QString& path) const override {
        wait_if_stuck(path);
        return zun_app::disk_folder_source()->exists(path);
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }

private:
    void wait_if_stuck(const QString& path) const {
        if (path != stuck_) return;
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return released_; });
    }
    QString stuck_;
    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    bool released_ = false;
};

// A root whose mount never answers, expanded, refreshed and checked while
// the panel repaints for two seconds: the longest gap of the probe.
void stuck_root(const fs::path& base) {
    const fs::path stuck = base / "stuck";
    const fs::path live = base / "live";
    fill_folder(live, 1000, "live_");
    fs::create_directories(stuck);
    auto source = std::make_shared<StuckSource>(QString::fromStdString(stuck.string()));
    {
        ProjectTreePanel panel(nullptr, source);
        panel.setGeometry(0, 0, 360, bench::kScreenHeight);
        panel.show();
        auto* tree = panel.findChild<QTreeView*>(QStringLiteral("foldersTree"));
        auto* model = qobject_cast<MultiRootFileModel*>(tree->model());
        const QString stuck_root = QString::fromStdString(stuck.string());
        const QString live_root = QString::fromStdString(live.string());
        panel.add_root(stuck_root);
        panel.add_root(live_root);
        Probe probe;
        probe.start();
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, [&] {
            tree->viewport()->update();
            model->refresh_directory(stuck_root);
        });
        repaint.start(16);
        tree->expand(top_row(model, stuck_root));
        tree->expand(top_row(model, live_root));
        bench::pump_until([] { return false; }, 2500);  // past a root check
        bench::figure("folders_stuck_root_max_probe_gap", probe.stop(), "ms");
        bench::figure("folders_stuck_root_live_rows", model->rowCount(top_row(model, live_root)), "rows");
    }
    source->release();
    fs::remove_all(live);
}

void linux_tree(const fs::path& corpus, const fs::path& base) {
    if (corpus.empty()) return;
    Fixture fx(base / "project");
    FrameWatch frames(fx.tree->viewport());
    const QString root = QString::fromStdString(corpus.string());
    QElapsedTimer clock;
    clock.start();
    fx.panel.add_root(root);
    const int before = frames.paints;
    bench::pump_until([&] { return frames.paints > before; }, 10000);
    bench::figure("folders_linux_root_first_frame", static_cast<double>(clock.nsecsElapsed()) / 1e6, "ms");

    clock.restart();
    fx.tree->expand(top_row(fx.model, root));
    int listed_at = -1;
    bench::pump_until([&] {
        if (listed_at < 0 && fx.model->rowCount(top_row(fx.model, root)) > 0) listed_at = frames.paints;
        return listed_at >= 0 && frames.paints > listed_at;
    }, 10000);
    bench::figure("folders_linux_top_level_first_frame", static_cast<double>(clock.nsecsElapsed()) / 1e6, "ms");
    bench::figure("folders_linux_top_level_rows", fx.model->rowCount(top_row(fx.model, root)), "rows");
}

}  // namespace

int main(int argc, char** argv) {
    bench::VirtualScreen screen;
    screen.use_for_qt("folders_panel_bench");
    bench::QtBenchApp app(argc, argv);
    const fs::path shm = "/dev/shm";
    const fs::path base = (fs::is_directory(shm) ? shm : bench::data_dir()) / ("zun-folders-bench-" + std::to_string(::getpid()));
    fs::create_directories(base);
    // Arguments pick parts by name: expand (with the refresh), stuck, linux, scroll.
    const auto wanted = [&](const char* part) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], part) == 0) return true;
        }
        return false;
    };
    if (wanted("expand")) expand_big_folder(base, 100000, "100k");
    if (wanted("expand")) expand_big_folder(base, 1000000, "1m");
    if (wanted("stuck")) stuck_root(base);
    if (wanted("linux")) linux_tree(bench::corpus_dir("folders_panel_bench"), base);
    if (wanted("scroll")) scroll_million_rows(base);
    fs::remove_all(base);
    return 0;
}
