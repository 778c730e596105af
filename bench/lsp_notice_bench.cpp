// Language-server notice figures: one change notice of a 3 MiB document,
// from the tab's whole-text signal through the host's UTF-8 conversion to the
// plug-in's entry (a plug-in that only takes the bytes).
// Links: zun_app_editor_tab

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "bench_support.h"
#include "editor/plugins/loaded_plugin.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

int server_token = 0;
size_t bytes_seen = 0;

EditorLspServer* take_start(const EditorLspConfig*, EditorDiagnosticSink, void*) {
    return reinterpret_cast<EditorLspServer*>(&server_token);
}
int take_handles(EditorLspServer*, const char*) { return 1; }
void take_open(EditorLspServer*, const char*, const char*, const char*, size_t len) { bytes_seen = len; }
void take_change(EditorLspServer*, const char*, const char*, size_t len) { bytes_seen = len; }

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    EditorPluginInfo info{};
    info.lsp_start = take_start;
    info.lsp_handles_ext = take_handles;
    info.lsp_did_open = take_open;
    info.lsp_did_change = take_change;
    editor::LoadedPlugin plugin;
    plugin.info = &info;

    const uint64_t size = 3ull << 20;
    const auto path = bench::generated_lines("lsp_notice_3mib.cpp", size, 80);
    editor::PluginManager plugins;
    zun_app::EditorWidget tab(plugins, nullptr);
    zun_app::LspManager lsp;
    lsp.start_with(&plugin, "server", "", "");
    tab.set_lsp_wanted([&](const QString& p) { return lsp.handles(p); });
    QObject::connect(&tab, &zun_app::EditorWidget::lspSync, &lsp, [&](int kind, const QString& p, const QString& text) {
        if (kind == zun_app::EditorWidget::kLspOpened) lsp.document_opened(p, text);
        else if (kind == zun_app::EditorWidget::kLspChanged) lsp.document_changed(p, text);
    });
    if (tab.load_file(path, std::nullopt) != zun_app::EditorWidget::kLoaded) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    tab.resync_lsp();  // the open
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        bytes_seen = 0;
        bench::Stopwatch clock;
        tab.resync_lsp();  // announced already: goes out as a change
        times.push_back(clock.ms());
        if (bytes_seen != size) {
            std::fprintf(stderr, "the plug-in saw %zu bytes\n", bytes_seen);
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    bench::figure("lsp_change_notice_3mib_median_ms", times[times.size() / 2], "ms");
    bench::figure("lsp_change_notice_3mib_max_ms", times.back(), "ms");
    return 0;
}
