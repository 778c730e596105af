// Typing in a 512 MiB C++ file (LargeText, mapped) while a language server
// runs: the tab must send the server nothing (a document outside Normal mode
// is never announced) and so copy nothing, and the heap must stay flat. The
// server is the test plug-in's fake one, a child process over pipes; without
// it (a build without tests) nothing is measured. Figures: notices sent,
// heap growth while typing (peak, against the first key), keystrokes.
// Links: zun_app_editor_tab
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <dlfcn.h>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "editor_tab_fixture.h"
#include "tests/support/plugin_staging.h"
#include "qt_bench_app.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kKeystrokes = 400;

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "lsp-typing-data-XXXXXX").string()));
    if (!data_home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
#ifndef ZUN_LSP_PLUGIN
    std::fprintf(stderr, "built without the language-server test plug-in: nothing measured\n");
    return 0;
#else
    editor::PluginManager plugins;
    const editor::LoadedPlugin* plugin =
        plugins.load_one(stage_plugin(data_home.path().toStdString(), ZUN_LSP_PLUGIN));
    if (plugin == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", ZUN_LSP_PLUGIN);
        return 1;
    }
    const auto counter = [&](const char* name) { return reinterpret_cast<int (*)()>(::dlsym(plugin->handle, name)); };
    const auto opens = counter("fixture_lsp_opens");
    const auto changes = counter("fixture_lsp_changes");

    const auto path = bench::generated_lines("lsp_typing_512mib.cpp", uint64_t{512} << 20, 80);
    zun_app::LspManager lsp;
    lsp.start_with(plugin, "clangd", "", path.parent_path().c_str());
    if (!lsp.running()) {
        std::fprintf(stderr, "the fake server did not start\n");
        return 1;
    }
    auto tab = bench::make_tab(plugins);
    // Wired as the window wires its tabs.
    tab->set_lsp_wanted([&](const QString& p) { return lsp.running() && lsp.handles(p); });
    QObject::connect(tab.get(), &zun_app::EditorWidget::lspSync, &lsp,
                     [&](int kind, const QString& p, const QString& text) {
                         if (kind == zun_app::EditorWidget::kLspClosed) lsp.document_closed(p);
                         else if (kind == zun_app::EditorWidget::kLspChanged) lsp.document_changed(p, text);
                         else if (kind == zun_app::EditorWidget::kLspOpened) lsp.document_opened(p, text);
                     });
    bool finalized = false;
    QObject::connect(tab.get(), &zun_app::EditorWidget::indexFinalized, [&] { finalized = true; });
    if (tab->load_file(path, std::nullopt) != zun_app::EditorWidget::kLoaded) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    if (tab->document()->table.is_progressive()) bench::pump_until([&] { return finalized; }, 180000);
    tab->resync_lsp();

    zun_app::TextView& view = *tab->view();
    view.setFocus();
    // The first key may set up what every later edit reuses (the undo step,
    // the first edited piece); growth is measured from just after it.
    const auto type_key = [&](int i) {
        const QString text(QChar('a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &press);
        QApplication::sendEvent(&view, &release);
        QCoreApplication::processEvents();
    };
    const uint64_t size_before = tab->document()->table.size();
    type_key(0);
    bench::pump_until([] { return false; }, 400);
    const double base = static_cast<double>(bench::heap_in_use());
    double peak = base;
    {
        bench::PeakHeap sampler;
        for (int i = 1; i <= kKeystrokes; ++i) {
            type_key(i);
            // A pause past the change timer now and then, as a typist makes.
            if (i % 100 == 0) bench::pump_until([] { return false; }, 300);
        }
        bench::pump_until([] { return false; }, 400);
        peak = static_cast<double>(sampler.stop());
    }
    bench::figure("lsp_typing_512mib_notices", static_cast<double>(opens() + changes()), "notices");
    bench::figure("lsp_typing_512mib_peak_heap_growth", (peak - base) / kMiB, "MiB");
    bench::figure("lsp_typing_512mib_keystrokes", kKeystrokes, "keys");
    bench::figure("lsp_typing_512mib_typed_bytes",
                  static_cast<double>(tab->document()->table.size() - size_before), "bytes");
    bench::figure("lsp_typing_512mib_large_text", tab->document()->mode == editor::DocumentMode::LargeText ? 1 : 0,
                  "bool");
    tab.reset();
    lsp.stop();
    std::filesystem::remove(path);
    return 0;
#endif
}
