// The open road's own time on a generated 1 GiB text file: open_file_in_tab
// until the tab is current, minus the text tab's load_file of the same file
// (both with the file in the page cache); the median of several rounds. The
// file lives in a temporary folder that is removed at the end.
// Links: zun_app_shell
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/sessions/journal/open_journal.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

using zun_app::MainWindow;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr int kRounds = 7;

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder(QString::fromStdString((bench::data_dir() / "open-road-XXXXXX").string()));
    if (!folder.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
    bench::QtBenchApp app(argc, argv);
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "one-gib.log";
    {
        // Lines of 100 bytes.
        std::string line(99, 'x');
        for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + (i * 11) % 26);
        line += '\n';
        std::string chunk;
        while (chunk.size() < (8u << 20)) chunk += line;
        QFile out(QFile::decodeName(file.c_str()));
        if (!out.open(QIODevice::WriteOnly)) return 1;
        for (uint64_t written = 0; written < kGiB;) {
            const uint64_t n = std::min<uint64_t>(chunk.size(), kGiB - written);
            if (out.write(chunk.data(), static_cast<qint64>(n)) != static_cast<qint64>(n)) return 1;
            written += n;
        }
    }
    bench::warm_page_cache(file);
    const QString path = QFile::decodeName(file.c_str());

    std::vector<double> loads;
    std::vector<double> roads;
    for (int round = 0; round < kRounds; ++round) {
        {
            zun_app::EditorWidget alone(zun_app::plugin_manager(), nullptr);
            bench::Stopwatch clock;
            if (alone.load_file(file, std::nullopt) != zun_app::EditorWidget::kLoaded) return 1;
            loads.push_back(clock.ms());
        }
        auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        bench::Stopwatch clock;
        if (!window->open_road().open_file_in_tab(path)) return 1;
        roads.push_back(clock.ms());
        if (qobject_cast<zun_app::EditorWidget*>(window->tabs()->currentWidget()) == nullptr) return 1;
        window.reset();
        zun_app::journal::clear_pending_on_quit();
    }
    // Parts of the road's own time, measured alone.
    std::vector<double> writes;
    std::vector<double> recents;
    std::vector<double> builds;
    for (int round = 0; round < kRounds; ++round) {
        bench::Stopwatch write_clock;
        { zun_app::journal::OpenAttempt attempt(path); attempt.released = true; }
        writes.push_back(write_clock.ms());
        zun_app::journal::clear_pending_on_quit();
        bench::Stopwatch recent_clock;
        zun_app::RecentFiles::instance().push(path + QString::number(round));
        recents.push_back(recent_clock.ms());
        bench::Stopwatch build_clock;
        { zun_app::EditorWidget tab(zun_app::plugin_manager(), nullptr); }
        builds.push_back(build_clock.ms());
    }
    bench::figure("journal_write_median_ms", median(writes), "ms");
    bench::figure("recent_push_median_ms", median(recents), "ms");
    bench::figure("text_tab_build_and_destroy_median_ms", median(builds), "ms");

    const double load = median(loads);
    const double road = median(roads);
    bench::figure("load_file_1g_median_ms", load, "ms");
    bench::figure("open_file_in_tab_1g_median_ms", road, "ms");
    bench::figure("open_road_beyond_load_1g_ms", road - load, "ms");
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return 0;
}
