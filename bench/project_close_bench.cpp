// Project commands in real windows (offscreen):
// - closing a project with 200 clean text tabs, the current one last in the
//   strip: the close's time (target ≤ 400 ms, ≤ 2 ms a tab) and how often
//   the strip's current tab changes meanwhile (target 1);
// - adding a folder to a project that three windows hold: the time until
//   every window has reloaded it, beyond the time writing the same edit
//   into the project file takes alone (target ≤ 20 ms), median of 15.
// Links: zun_app_shell
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/project_file.h"
#include "app/shell/entry/startup.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

using zun_app::MainWindow;
namespace project = zun_app::project;

constexpr int kTabs = 200;

bool write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::unique_ptr<MainWindow> new_window() {
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->resize(1200, 800);
    return window;
}

int run_close(const QString& base) {
    const QString folder = base + QStringLiteral("/close");
    QStringList files;
    for (int i = 0; i < kTabs; ++i) {
        files << folder + QStringLiteral("/файл-%1.txt").arg(i);
        if (!write_file(files.back(), QByteArrayLiteral("Строка — שלום — 漢字 😀\r\n").repeated(40))) return 1;
    }
    const QString file = project::project_file_in(folder);
    if (!project::create(file, folder).ok()) return 1;

    std::vector<double> times;
    int changes = 0;
    for (int run = 0; run < 3; ++run) {
        std::unique_ptr<MainWindow> window = new_window();
        window->show();
        if (!window->projects().open_project(file)) return 1;
        for (const QString& path : files) window->open_road().open_file_in_tab(path);
        if (window->tabs()->count() != kTabs) return 1;
        QCoreApplication::processEvents();
        int changed = 0;
        QObject::connect(window->tabs(), &QTabWidget::currentChanged, [&changed] { ++changed; });
        bench::Stopwatch clock;
        if (!window->projects().close_project(file)) return 1;
        times.push_back(clock.ms());
        changes = std::max(changes, changed);
        if (window->tabs()->count() != 0) return 1;
    }
    const double median = bench::median(times);
    bench::figure("close_project_200_tabs_ms", median, "ms");
    bench::figure("close_project_200_tabs_per_tab_ms", median / kTabs, "ms");
    bench::figure("close_project_200_tabs_current_changes", changes, "signals");
    std::printf("# target: close_project_200_tabs_ms <= 400\n");
    std::printf("# target: close_project_200_tabs_per_tab_ms <= 2\n");
    std::printf("# target: close_project_200_tabs_current_changes = 1\n");
    return 0;
}

int run_add_folder(const QString& base) {
    const QString folder = base + QStringLiteral("/shared");
    const QString extra = base + QStringLiteral("/extra/données");
    const QString alone = base + QStringLiteral("/alone");
    for (const QString& root : {folder + QStringLiteral("/src"), folder + QStringLiteral("/docs"), extra}) {
        if (!write_file(root + QStringLiteral("/readme.txt"), "text\n")) return 1;
    }
    const QString file = project::project_file_in(folder);
    const QString alone_file = project::project_file_in(alone);
    for (const auto& [project_file, project_folder] : {std::pair{file, folder}, std::pair{alone_file, alone}}) {
        if (!project::create(project_file, project_folder).ok()) return 1;
        for (const QString& sub : {QStringLiteral("/src"), QStringLiteral("/docs")}) {
            if (!project::add_folder(project_file, folder + sub).ok()) return 1;
        }
    }

    std::vector<std::unique_ptr<MainWindow>> windows;
    for (int w = 0; w < 3; ++w) {
        windows.push_back(new_window());
        if (w == 0) windows.back()->session_recorder().set_session_owner();
        if (!windows.back()->projects().open_project(file)) return 1;
    }
    windows.front()->plugins().refresh_document_set();
    QCoreApplication::processEvents();

    std::vector<double> edits;
    std::vector<double> writes;
    for (int i = 0; i < 15; ++i) {
        bench::Stopwatch write_clock;
        if (!project::add_folder(alone_file, extra).ok()) return 1;
        writes.push_back(write_clock.ms());
        project::remove_folder(alone_file, extra);

        bench::Stopwatch clock;
        windows.front()->projects().add_folder_to_project(file, extra);
        edits.push_back(clock.ms());
        for (const auto& window : windows) {
            if (!window->side_panel().folders_panel()->project_roots(file).contains(extra)) return 1;
        }
        windows.front()->projects().remove_folder_from_project(file, extra);
        QCoreApplication::processEvents();
    }
    const double edit = bench::median(edits);
    const double write = bench::median(writes);
    bench::figure("add_folder_3_windows_ms", edit, "ms");
    bench::figure("add_folder_project_file_write_ms", write, "ms");
    bench::figure("add_folder_3_windows_beyond_write_ms", edit - write, "ms");
    std::printf("# target: add_folder_3_windows_beyond_write_ms <= 20\n");
    windows.clear();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "project-close-data-XXXXXX").string()));
    QTemporaryDir files(QString::fromStdString((bench::data_dir() / "project-close-files-XXXXXX").string()));
    if (!data_home.isValid() || !files.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    QDir::setCurrent(files.path());
    if (run_close(files.path()) != 0 || run_add_folder(files.path()) != 0) {
        std::fprintf(stderr, "project_close_bench: a step failed\n");
        return 1;
    }
    std::fflush(stdout);
    zun_app::entry::run_quit_steps();
    return 0;
}
