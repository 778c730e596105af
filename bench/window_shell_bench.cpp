// Window frame figures on the offscreen platform: the title and status
// refresh after a caret move at the end of a 1 GiB one-line document, and
// collapsing and restoring the side panel until the posted layout has run
// and the window has painted again.
// Links: zun_app_shell
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "bench_support.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

using zun_app::MainWindow;

constexpr uint64_t kGiB = uint64_t{1} << 30;

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "window-shell-data-XXXXXX").string()));
    QTemporaryDir cwd(QString::fromStdString((bench::data_dir() / "window-shell-cwd-XXXXXX").string()));
    if (!data_home.isValid() || !cwd.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    QDir::setCurrent(cwd.path());

    const std::filesystem::path file = bench::generated_one_line("editor_tab_bench_one_line_1g.txt", kGiB);
    if (file.empty()) return 1;
    MainWindow window;
    window.show();
    bench::pump_until([] { return true; }, 0);
    window.open_ways().open_path(QFile::decodeName(file.c_str()));
    zun_app::EditorWidget* tab = window.tab_host().current_editor();
    if (tab == nullptr) {
        std::fprintf(stderr, "the 1 GiB file did not open\n");
        return 1;
    }
    tab->reveal_offset(kGiB);
    bench::pump_until([] { return true; }, 0);

    std::vector<double> samples;
    for (int i = 0; i < 200; ++i) {
        tab->reveal_offset(kGiB - static_cast<uint64_t>(i % 2));
        bench::Stopwatch clock;
        window.status().update_title();
        window.status().update_status_segments();
        samples.push_back(clock.ms());
    }
    bench::figure("title_and_status_at_end_of_1g_line_median_ms", median(samples), "ms");
    bench::figure("title_and_status_at_end_of_1g_line_max_ms", *std::max_element(samples.begin(), samples.end()), "ms");

    std::vector<double> collapse;
    std::vector<double> restore;
    for (int i = 0; i < 30; ++i) {
        bench::Stopwatch clock;
        window.side_panel().collapse_panel();
        QCoreApplication::processEvents();
        window.repaint();
        collapse.push_back(clock.ms());
        clock = bench::Stopwatch();
        window.side_panel().show_panel(QStringLiteral("files"));
        QCoreApplication::processEvents();
        window.repaint();
        restore.push_back(clock.ms());
    }
    bench::figure("collapse_side_panel_median_ms", median(collapse), "ms");
    bench::figure("restore_side_panel_median_ms", median(restore), "ms");
    bench::figure("collapse_side_panel_max_ms", *std::max_element(collapse.begin(), collapse.end()), "ms");
    bench::figure("restore_side_panel_max_ms", *std::max_element(restore.begin(), restore.end()), "ms");
    return 0;
}
