// Syntax request figures of the text tab: building one request of a 3 MiB
// Normal document scrolled to its middle (choosing the line window, copying
// its text and handing it to the worker), and the bytes it carries against
// the mode's 1 MiB window. The tokenizer is the paced test plug-in, which
// answers at once; without it (a build without tests) nothing is measured.
// Links: zun_app_editor_tab
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "editor_tab_fixture.h"
#include "tests/support/plugin_staging.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

#include <dlfcn.h>

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
#ifndef ZUN_PACED_SYNTAX_PLUGIN
    std::fprintf(stderr, "built without the paced syntax plug-in: nothing measured\n");
    return 0;
#else
    QTemporaryDir folder;
    editor::PluginManager plugins;
    const editor::LoadedPlugin* plugin =
        plugins.load_one(stage_plugin(folder.path().toStdString(), ZUN_PACED_SYNTAX_PLUGIN));
    if (plugin == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", ZUN_PACED_SYNTAX_PLUGIN);
        return 1;
    }
    auto last_length = reinterpret_cast<size_t (*)()>(::dlsym(plugin->handle, "fixture_paced_last_length"));
    auto calls = reinterpret_cast<int (*)()>(::dlsym(plugin->handle, "fixture_paced_calls"));

    // Lines of 100 bytes: about 800 lines around the view; lines of 8000
    // bytes: as many bytes as the window holds.
    struct Input {
        const char* name;
        uint64_t line_len;
    };
    const uint64_t size = uint64_t{3} << 20;
    for (const Input input : {Input{"3mib", 100}, Input{"3mib_long_lines", 8000}}) {
        const auto path = bench::generated_lines(std::string("syntax_request_") + input.name + ".paced", size,
                                                 input.line_len);
        auto tab = bench::make_tab(plugins);
        if (tab->load_file(path, std::nullopt) != zun_app::EditorWidget::kLoaded ||
            tab->syntax_highlighter() == nullptr) {
            std::fprintf(stderr, "cannot load %s with a highlighter\n", path.c_str());
            return 1;
        }
        tab->view()->scroll_line_to_top_offset(tab->document()->table.line_count() / 2, 0);
        QCoreApplication::processEvents();

        std::vector<double> times;
        for (int i = 0; i < 40; ++i) {
            bench::Stopwatch clock;
            tab->recompute_syntax_spans(1);
            times.push_back(clock.ms());
            QCoreApplication::processEvents();
        }
        // One more request, waited for, tells what a request carries.
        const int before = calls();
        tab->recompute_syntax_spans(1);
        bench::pump_until([&] { return calls() > before; }, 10000);
        std::sort(times.begin(), times.end());
        const std::string prefix = std::string("syntax_request_build_") + input.name;
        bench::figure((prefix + "_median_ms").c_str(), times[times.size() / 2], "ms");
        bench::figure((prefix + "_max_ms").c_str(), times.back(), "ms");
        bench::figure((std::string("syntax_request_") + input.name + "_bytes").c_str(),
                      static_cast<double>(last_length()), "bytes");
        tab.reset();
        std::filesystem::remove(path);
    }
    bench::figure("syntax_request_normal_window_bytes", static_cast<double>(uint64_t{1} << 20), "bytes");
    return 0;
#endif
}
