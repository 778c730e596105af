// Projects in a real window on a virtual X server of its own (1280 × 800;
// offscreen when Xvfb is not installed), with the Linux source tree
// ($ZUN_BENCH_CORPUS) as the one folder of a project:
// - Open Project until the first frame of the folders panel that shows the
//   project's section head and its top-level rows (target ≤ 150 ms); then,
//   for 10 s while the table check and the index build run, the longest gap
//   a 10 ms probe timer sees (target ≤ 50 ms);
// - the scan segment: when it appears after the open (target ≤ 200 ms) and
//   the longest time its text stays the same until the check ends (target
//   ≤ 150 ms);
// - a cold start (no stored table, no index) against a warm one (the same
//   profile started again): first frame, table ready, check finished and
//   index ready after the window shows (the table when it lists files, the
//   index when its build statistics say finished, seen every 20 ms); warm,
//   the table is ready ≤ 150 ms and no index file is written;
// - sync_all_search_roots over 3 windows of 5 roots in 2 projects each,
//   median of 50 runs (target ≤ 20 ms).
// Each part runs in a child process of its own with a shared private
// profile (HOME and the XDG folders), so a start is a real start.
// Links: zun_app_shell
#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/status/scan_status_segment.h"
#include "app/shell/entry/startup.h"
#include "app/shell/window/main_window_parts.h"
#include "bench_support.h"
#include "editor/workspace/table/file_table.h"
#include "qt_bench_events.h"
#include "virtual_screen.h"

namespace {

using zun_app::ContentIndexService;
using zun_app::FileTableService;
using zun_app::MainWindow;

constexpr double kWaitMs = 900000;  // a cold index of the tree takes many minutes on a loaded machine

void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// "<folder>/.zun/.zunproject" naming `folders` (absolute). The packaged
// Linux tree's ".gitignore" ignores every top-level entry but "debian/"
// ("/*", "!/debian/"), so its projects search without the ignore files.
QString make_project(const QString& folder, const QString& name, const QStringList& folders) {
    write_file(folder + QStringLiteral("/.zun/search.json"), "{\"useGitignore\": false}\n");
    QByteArray list;
    for (const QString& entry : folders) {
        if (!list.isEmpty()) list += ", ";
        list += "{\"path\": \"" + entry.toUtf8() + "\"}";
    }
    const QString file = folder + QStringLiteral("/.zun/.zunproject");
    write_file(file, "{\"folders\": [" + list + "], \"name\": \"" + name.toUtf8() + "\", \"version\": 1}\n");
    return file;
}

void set_identity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Pellor"));
    QCoreApplication::setApplicationName(QStringLiteral("Zun"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.3"));
}

QTreeView* tree_of(MainWindow& window) { return window.side_panel().folders_panel()->findChild<QTreeView*>(); }

// The index files under `folder` with their sizes and times.
QStringList index_files(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String(".zuncidx"))) continue;
        const QFileInfo info(path);
        files << path + ' ' + QString::number(info.size()) + ' ' +
                     QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

// Open Project on the tree: the first frame, the probe and the segment.
int run_open(const QString& corpus, const QString& base) {
    const QString file = make_project(base + QStringLiteral("/open"), QStringLiteral("linux"), {corpus});
    MainWindow window(nullptr, MainWindow::Folders::Empty);
    window.session_recorder().set_session_owner();
    window.plugins().refresh_document_set();
    window.show();
    QTreeView* tree = tree_of(window);
    if (tree == nullptr) return 1;
    bench::pump_until([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }, 30000);
    bench::PaintCounter paints;
    tree->viewport()->installEventFilter(&paints);
    zun_app::ScanStatusSegment* segment = window.status().scan_status();

    bench::Stopwatch clock;
    if (!window.projects().open_project(file)) return 1;
    const int painted = paints.paints;
    const bool shown = bench::pump_until(
        [&] { return tree->model()->rowCount() >= 2 && paints.paints > painted; }, 30000);
    bench::figure("open_project_first_frame_ms", shown ? clock.ms() : -1, "ms");
    std::printf("# target: open_project_first_frame_ms <= 150\n");

    bench::GapProbe probe;
    double appeared = -1;
    QString text;
    double longest_same = 0;
    bench::Stopwatch changed;
    bool checking_seen = false;
    int texts = 0;
    bench::Stopwatch window_clock;
    while (window_clock.ms() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool checking = FileTableService::instance().progress().checking;
        if (segment != nullptr && segment->isVisible() && appeared < 0) appeared = clock.ms();
        if (segment != nullptr && segment->isVisible() && checking) {
            checking_seen = true;
            if (segment->text() != text) {
                text = segment->text();
                ++texts;
                longest_same = std::max(longest_same, changed.ms());
                changed.restart();
            }
        } else if (checking_seen && !checking) {
            break;
        }
    }
    // The last text stood until the check ended (or the ten seconds did).
    if (checking_seen) longest_same = std::max(longest_same, changed.ms());
    const double check_ms = checking_seen ? clock.ms() : -1;
    bench::pump_until([&] { return window_clock.ms() >= 10000; }, 20000);
    bench::figure("open_project_probe_largest_gap_ms", probe.largest(), "ms");
    const auto table = FileTableService::instance().snapshot(corpus).table;
    bench::figure("open_project_table_files", table ? double(table->file_count()) : -1, "files");
    std::printf("# target: open_project_probe_largest_gap_ms <= 50\n");
    bench::figure("scan_segment_appears_ms", appeared, "ms");
    std::printf("# target: scan_segment_appears_ms <= 200\n");
    bench::figure("scan_segment_longest_same_text_ms", longest_same, "ms");
    bench::figure("scan_check_seen_ms", check_ms, "ms");
    bench::figure("scan_segment_texts", texts, "texts");
    std::printf("# target: scan_segment_longest_same_text_ms <= 150\n");
    zun_app::entry::run_quit_steps();
    return 0;
}

// One start of the program's window with the remembered project: the
// first frame from the window's construction, the rest from its show.
int run_start(const char* phase, const QString& corpus, const QString& base) {
    const QStringList before = index_files(base + QStringLiteral("/start"));
    const QString root = corpus;
    bench::Stopwatch clock;
    MainWindow window(nullptr, MainWindow::Folders::Restore);
    window.session_recorder().set_session_owner();
    window.plugins().refresh_document_set();
    window.projects().open_startup_projects({});
    QTreeView* tree = tree_of(window);
    bench::PaintCounter paints;
    if (tree != nullptr) tree->viewport()->installEventFilter(&paints);
    double table_ms = -1;
    double checked_ms = -1;
    double indexed_ms = -1;
    window.show();
    bench::Stopwatch shown;
    QObject::connect(&FileTableService::instance(), &FileTableService::reconcileFinished, &window,
                     [&](const QString& done) {
                         if (done == root && checked_ms < 0) checked_ms = shown.ms();
                     });
    // The table is ready when it lists files; the index when its build
    // statistics say it finished (a build in progress lends no index).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (table_ms < 0) {
            const auto table = FileTableService::instance().snapshot(root).table;
            if (table != nullptr && table->file_count() > 0) table_ms = shown.ms();
        }
    });
    poll.start(1);
    QTimer index_poll;
    QObject::connect(&index_poll, &QTimer::timeout, [&] {
        if (indexed_ms >= 0) return;
        const QString dir = FileTableService::index_dir_for(FileTableService::instance().root_of(root));
        QFile stats(dir + QStringLiteral("/build-stats.txt"));
        if (!dir.isEmpty() && stats.open(QIODevice::ReadOnly) && stats.readAll().contains("outcome=finished"))
            indexed_ms = shown.ms();
    });
    index_poll.start(20);
    bench::pump_until([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed() &&
                                   paints.paints > 0; },
                      30000);
    const double first_frame = clock.ms();
    bench::pump_until([&] { return table_ms >= 0 && checked_ms >= 0 && indexed_ms >= 0; }, kWaitMs);
    const std::string prefix = std::string(phase) + "_start_";
    bench::figure((prefix + "first_frame_ms").c_str(), first_frame, "ms");
    bench::figure((prefix + "table_ready_ms").c_str(), table_ms, "ms");
    bench::figure((prefix + "check_finished_ms").c_str(), checked_ms, "ms");
    bench::figure((prefix + "index_ready_ms").c_str(), indexed_ms, "ms");
    if (std::string(phase) == "warm") {
        std::printf("# target: warm_start_table_ready_ms <= 150\n");
        // Let a needless build show itself before the files are compared.
        bench::pump_until([] { return !ContentIndexService::instance().progress().active; }, 60000);
        const QStringList after = index_files(base + QStringLiteral("/start"));
        QStringList written;
        for (const QString& entry : after)
            if (!before.contains(entry)) written << entry;
        bench::figure("warm_start_index_files_written", written.size(), "files");
        std::printf("# target: warm_start_index_files_written = 0\n");
    }
    std::fflush(stdout);
    zun_app::entry::run_quit_steps();
    return 0;
}

// sync_all_search_roots: 3 windows, each with two projects of 3 and 2 folders.
int run_sync(const QString& base) {
    std::vector<std::unique_ptr<MainWindow>> windows;
    for (int w = 0; w < 3; ++w) {
        auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        if (w == 0) window->session_recorder().set_session_owner();
        for (int p = 0; p < 2; ++p) {
            const QString folder = base + QStringLiteral("/sync/w%1p%2").arg(w).arg(p);
            QStringList folders;
            for (int f = 0; f < (p == 0 ? 3 : 2); ++f) {
                const QString root = folder + QStringLiteral("/root%1").arg(f);
                write_file(root + QStringLiteral("/файл.txt"), "text\n");
                folders << root;
            }
            const QString file = make_project(folder, QStringLiteral("Проект %1").arg(p), folders);
            write_file(folder + QStringLiteral("/.zun/search.json"),
                       R"({"exclude": ["*.o", "build/"], "only": {"sets": ["cpp"], "patterns": ["*.md"]},)"
                       R"( "fileSets": {"docs": ["*.txt", "*.rst"]}})");
            window->projects().open_project(file);
        }
        windows.push_back(std::move(window));
    }
    windows.front()->plugins().refresh_document_set();
    std::vector<double> samples;
    for (int i = 0; i < 50; ++i) {
        bench::Stopwatch clock;
        zun_app::WindowProjects::sync_all_search_roots();
        samples.push_back(clock.ms());
        QCoreApplication::processEvents();
    }
    bench::figure("sync_all_search_roots_3x5_median_ms", bench::median(samples), "ms");
    bench::figure("sync_all_search_roots_3x5_max_ms", *std::max_element(samples.begin(), samples.end()), "ms");
    std::printf("# target: sync_all_search_roots_3x5_median_ms <= 20\n");
    windows.clear();
    zun_app::entry::run_quit_steps();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4) {
        set_identity();
        QApplication app(argc, argv);
        const QString phase = QString::fromLocal8Bit(argv[1]);
        const QString corpus = QString::fromLocal8Bit(argv[2]);
        const QString base = QString::fromLocal8Bit(argv[3]);
        if (phase == QLatin1String("open")) return run_open(corpus, base);
        if (phase == QLatin1String("sync")) return run_sync(base);
        return run_start(argv[1], corpus, base);
    }

    QCoreApplication parent(argc, argv);
    const char* corpus_env = std::getenv("ZUN_BENCH_CORPUS");
    const QString corpus =
        QDir(QString::fromLocal8Bit(corpus_env != nullptr ? corpus_env : "/tmp/zun-bench/linux-source-6.1")).absolutePath();
    if (!QFileInfo(corpus).isDir()) {
        std::fprintf(stderr, "window_projects_bench: no corpus folder (set ZUN_BENCH_CORPUS)\n");
        return 1;
    }
    QTemporaryDir base(QString::fromStdString((bench::data_dir() / "window-projects-XXXXXX").string()));
    if (!base.isValid()) return 1;
    bench::VirtualScreen screen;
    screen.use_for_qt("window_projects_bench");
    for (const char* name : {"home", "config", "data", "cache", "state"}) QDir().mkpath(base.path() + '/' + name);
    qputenv("HOME", QFile::encodeName(base.path() + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.path() + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base.path() + QStringLiteral("/cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(base.path() + QStringLiteral("/state")));

    const QString start_project = make_project(base.path() + QStringLiteral("/start"), QStringLiteral("linux"), {corpus});
    int status = 0;
    for (const char* phase : {"sync", "open", "cold", "warm"}) {
        if (std::string(phase) == "cold") {
            // The earlier parts stored their own projects: the two starts
            // remember only theirs, and no free folders.
            set_identity();
            QSettings settings(base.path() + QStringLiteral("/config/Pellor/Zun.conf"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("project/open"), QStringList{start_project});
            settings.setValue(QStringLiteral("workspace/folders"), QStringList());
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QString::fromLocal8Bit(argv[0]),
                    {QString::fromLatin1(phase), corpus, base.path()});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "window_projects_bench: part %s failed\n", phase);
            status = 1;
        }
    }
    return status;
}
