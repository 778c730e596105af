// Main window figures on the offscreen platform, without plug-ins: the time
// to construct a window (the first one, which also builds the process-wide
// services, and the median of later ones), and open_path of a generated
// 2 GiB file of lines until its tab is current and painted.
// Links: zun_app_shell
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

using zun_app::MainWindow;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr int kWindows = 20;

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "main-window-data-XXXXXX").string()));
    QTemporaryDir cwd(QString::fromStdString((bench::data_dir() / "main-window-cwd-XXXXXX").string()));
    if (!data_home.isValid() || !cwd.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    // The first window makes the current folder its root: an empty one.
    QDir::setCurrent(cwd.path());

    {
        bench::Stopwatch clock;
        MainWindow first;
        bench::figure("construct_first_window_ms", clock.ms(), "ms");
    }
    std::vector<double> samples;
    for (int i = 0; i < kWindows; ++i) {
        bench::Stopwatch clock;
        auto window = std::make_unique<MainWindow>();
        samples.push_back(clock.ms());
    }
    bench::figure("construct_window_median_ms", median(samples), "ms");
    bench::figure("construct_window_max_ms", *std::max_element(samples.begin(), samples.end()), "ms");

    {
        // Edit > Find on a small text tab until the find bar shows.
        MainWindow window;
        window.show();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("find.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("alpha beta gamma\nδέλτα\n");
        file.close();
        window.open_ways().open_path(path);
        bench::pump_until([] { return true; }, 0);
        auto* find = window.findChild<QAction*>(QStringLiteral("find"));
        zun_app::EditorWidget* tab = window.tab_host().current_editor();
        if (find == nullptr || tab == nullptr || tab->find_bar() == nullptr) return 1;
        bench::Stopwatch find_clock;
        find->trigger();
        bench::figure("find_action_until_bar_shown_ms", find_clock.ms(), "ms");
        bench::figure("find_bar_shown", tab->find_bar()->isVisible() ? 1 : 0, "bool");
    }

    const std::filesystem::path lines = bench::generated_lines("editor_tab_bench_2g.txt", 2 * kGiB, 80);
    if (lines.empty()) return 1;
    MainWindow window;
    window.show();
    bench::pump_until([] { return true; }, 0);
    {
        zun_app::EditorWidget alone(zun_app::plugin_manager(), nullptr);
        bench::Stopwatch load_clock;
        alone.load_file(lines, std::nullopt);
        bench::figure("tab_load_file_2g_ms", load_clock.ms(), "ms");
    }
    bench::Stopwatch clock;
    window.open_ways().open_path(QFile::decodeName(lines.c_str()));
    auto* tab = qobject_cast<zun_app::EditorWidget*>(window.tabs()->currentWidget());
    if (tab == nullptr) {
        std::fprintf(stderr, "the 2 GiB file did not open\n");
        return 1;
    }
    const double opened_ms = clock.ms();
    tab->view()->viewport()->repaint();
    bench::figure("open_path_2g_until_painted_ms", clock.ms(), "ms");
    bench::figure("open_path_2g_until_current_ms", opened_ms, "ms");
    bench::figure("open_path_2g_huge_slice", tab->document()->mode == editor::DocumentMode::HugeSlice ? 1 : 0,
                  "bool");
    return 0;
}
