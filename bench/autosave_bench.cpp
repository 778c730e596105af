// The GUI stall of one autosave tick over ten dirty windows-1251 tabs of
// 100 MiB each, on the offscreen platform (target for each tick: 100 ms of
// GUI-thread time):
// - every tab holds a character windows-1251 cannot write, so the tick
//   saves none of them: the first tick reads each tab's edits once, a later
//   tick over unchanged text reuses the answer;
// - every tab can be written: the tick starts all ten saves, which write on
//   the save worker; the GUI thread's time is the tick itself plus the
//   largest gap a 10 ms timer sees until the last save ended (the full scan
//   of the whole text, which the tick no longer does, is shown too).
// Inputs are generated in a temporary folder that is removed at the end.
// Links: zun_app_shell
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/text_view/editing/edit_controller.h"
#include "bench_support.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kTabs = 10;

// 100 MiB of Russian prose in windows-1251, lines of 80 bytes.
void write_cp1251(const std::filesystem::path& path) {
    std::string line;
    const unsigned char letters[] = {0xcf, 0xf0, 0xe8, 0xe2, 0xe5, 0xf2, 0x20, 0xec, 0xe8, 0xf0, 0x2c, 0x20};
    while (line.size() < 79) line.push_back(char(letters[line.size() % sizeof letters]));
    line.push_back('\n');
    std::string chunk;
    while (chunk.size() < 8 * kMiB) chunk += line;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint64_t written = 0; written < 100 * kMiB;) {
        const uint64_t n = std::min<uint64_t>(chunk.size(), 100 * kMiB - written);
        out.write(chunk.data(), std::streamsize(n));
        written += n;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir work(QString::fromStdString((std::filesystem::temp_directory_path() / "zun-autosave-bench-XXXXXX").string()));
    if (!work.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.path() + QStringLiteral("/data")));
    bench::QtBenchApp app(argc, argv);
    QDir::setCurrent(work.path());
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/autosave/enabled"), true);
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/session/keepUnsaved"), false);
    zun_app::MainWindow window(nullptr, zun_app::MainWindow::Folders::Empty);

    std::vector<zun_app::EditorWidget*> tabs;
    for (int i = 0; i < kTabs; ++i) {
        const std::filesystem::path file = std::filesystem::path(work.path().toStdString()) / ("cp1251_" + std::to_string(i) + ".txt");
        write_cp1251(file);
        window.open_road().open_file_in_tab(QString::fromStdString(file.string()), false, editor::encoding::TextEncoding::Windows1251);
        auto* tab = qobject_cast<zun_app::EditorWidget*>(window.tabs()->currentWidget());
        if (tab == nullptr || tab->current_encoding() != editor::encoding::TextEncoding::Windows1251) {
            std::fprintf(stderr, "tab %d did not open in windows-1251\n", i);
            return 1;
        }
        // At the very end, so that the scan reads the whole text first.
        tab->edit_controller()->type_text(QStringLiteral("ё"));
        tab->document()->insert(tab->document()->table.size(), "🙂", 0);
        tabs.push_back(tab);
    }
    bench::figure("autosave_tabs", double(tabs.size()), "tabs");
    bench::figure("autosave_tab_size_mib", 100, "MiB");

    bench::Stopwatch first;
    window.policy().autosave_now();
    bench::figure("autosave_tick_10x100m_unwritable_first_ms", first.ms(), "ms");
    bench::Stopwatch again;
    window.policy().autosave_now();
    bench::figure("autosave_tick_10x100m_unwritable_again_ms", again.ms(), "ms");
    int dirty = 0;
    for (auto* tab : tabs) dirty += tab->is_dirty() ? 1 : 0;
    bench::figure("autosave_tick_10x100m_unwritable_left_dirty", dirty, "tabs");

    for (auto* tab : tabs) {
        const uint64_t size = tab->document()->table.size();
        tab->document()->erase(size - 4, 4, 0);
    }
    bench::Stopwatch writable;
    for (auto* tab : tabs) (void)tab->document()->first_unmappable();
    bench::figure("autosave_unwritable_scan_10x100m_ms", writable.ms(), "ms");
    bench::Stopwatch saving;
    window.policy().autosave_now();
    bench::figure("autosave_tick_10x100m_saving_all_ms", saving.ms(), "ms");  // target: <= 100 ms
    std::optional<bench::GapProbe> probe(std::in_place);
    const auto saving_any = [&] {
        for (auto* tab : tabs) {
            if (tab->save_in_flight()) return true;
        }
        return false;
    };
    bench::pump_until([&] { return !saving_any(); }, 600000);
    const double largest_gap = probe->largest();
    probe.reset();
    bench::figure("autosave_10x100m_writes_wall_ms", saving.ms(), "ms");
    bench::figure("autosave_10x100m_largest_gui_gap_ms", largest_gap, "ms");  // target: <= 100 ms
    dirty = 0;
    for (auto* tab : tabs) dirty += tab->is_dirty() ? 1 : 0;
    bench::figure("autosave_tick_10x100m_saving_left_dirty", dirty, "tabs");
    return 0;
}
