// Editor tab figures of crash recovery on the offscreen platform: capturing a
// one-byte edit in a 512 MiB LargeText document (time and payload size), and
// restoring a record of 10,000 hunks over an unchanged 100 MiB file that
// the tab already shows.
// Links: zun_app_editor_tab
#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include "app/editor_tab/editor/editor_widget.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

using zun_app::EditorWidget;
using zun_app::RecoveryCapture;

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr int kHunks = 10000;

std::unique_ptr<EditorWidget> loaded(editor::PluginManager& plugins, const std::filesystem::path& path) {
    auto tab = std::make_unique<EditorWidget>(plugins, nullptr);
    tab->resize(1000, 800);
    if (tab->load_file(path, std::nullopt) != EditorWidget::kLoaded) return nullptr;
    tab->wait_for_recovery_base(60000);
    return tab;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "editor-recovery-data-XXXXXX").string()));
    if (!data_home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    editor::PluginManager plugins;

    {
        const std::filesystem::path big = bench::generated_lines("editor_recovery_512m.txt", 512 * kMiB, 80);
        auto tab = big.empty() ? nullptr : loaded(plugins, big);
        if (!tab) {
            std::fprintf(stderr, "cannot load the 512 MiB input\n");
            return 1;
        }
        tab->document()->insert(tab->document()->table.size() / 2, "x", 0);
        bench::Stopwatch clock;
        const RecoveryCapture capture = tab->capture_recovery();
        bench::figure("capture_one_byte_edit_512m_ms", clock.ms(), "ms");
        bench::figure("capture_one_byte_edit_512m_payload", static_cast<double>(capture.payload.size()), "bytes");
        bench::figure("capture_one_byte_edit_512m_status", capture.status, "status");
    }
    {
        const std::filesystem::path file = bench::generated_lines("editor_recovery_100m.txt", 100 * kMiB, 80);
        RecoveryCapture capture;
        {
            auto tab = file.empty() ? nullptr : loaded(plugins, file);
            if (!tab) {
                std::fprintf(stderr, "cannot load the 100 MiB input\n");
                return 1;
            }
            const uint64_t step = tab->document()->table.size() / kHunks;
            for (int i = kHunks - 1; i >= 0; --i) tab->document()->insert(uint64_t(i) * step + step / 2, "é", 0);
            capture = tab->capture_recovery();
        }
        // The fresh tab already shows the file, as after the session's reopen.
        auto tab = loaded(plugins, file);
        if (!tab) return 1;
        bench::Stopwatch clock;
        const int outcome = tab->restore_recovery(zun_app::to_record(capture), std::nullopt);
        bench::figure("restore_10000_hunks_100m_ms", clock.ms(), "ms");
        bench::figure("restore_10000_hunks_100m_outcome", outcome, "outcome");
    }
    return 0;
}
