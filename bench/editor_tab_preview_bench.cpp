// Links: zun_app_editor_tab zun_app_shell Qt6::WebEngineWidgets
// Typing at 10 keys a second into a Markdown document shown in the editor
// tab's preview, on the real web preview plug-ins (the page renderer and the
// Markdown provider of the build tree). Each key adds a letter to the
// document's first heading. Figures:
// - the GUI thread's time per refresh: the document listener, the copy of
//   the text, the page the provider builds and its hand-over to the
//   renderer (targets: at most 16 ms up to 1 MB, at most 50 ms at 5 MB);
// - for 10 KB and 100 KB, the time from a key until the page shows a text
//   holding it (targets: at most 100 ms and 1 s), read from the page's own
//   heading;
// - while typing into 100 KB, the longest time the page goes without
//   showing a newer text (target: at most 1 s).
// The text holds CJK words; the machine may have no CJK font.
#include <unistd.h>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/shell/entry/web_engine_setup.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "markdown_text.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"

namespace {

constexpr double kKeyIntervalMs = 100;
constexpr double kTimeoutMs = 600000;

// The length of the page's first heading, -1 before the page has one.
int shown_heading(QWebEnginePage* page) {
    int length = -2;
    page->runJavaScript(QStringLiteral("(function () { var h = document.querySelector('h1');"
                                       " return h ? h.textContent.length : -1; })()"),
                        [&](const QVariant& value) { length = value.toInt(); });
    bench::pump_until([&] { return length != -2; }, kTimeoutMs);
    return length;
}

struct Run {
    std::vector<double> refresh_ms;  // GUI-thread time of each key's refresh
    std::vector<double> shown_ms;    // from each key until the page showed it
    double longest_stale_ms = 0;     // longest time without a newer text shown
};

// Types `keys` letters into the heading of a document of `bytes`; with
// `watch` the page is read between the keys.
Run type_into(editor::PluginManager& plugins, zun_app::WebPreviewHost& host, const std::filesystem::path& folder,
              qsizetype bytes, int keys, bool watch) {
    Run run;
    const std::filesystem::path file = folder / ("typing-" + std::to_string(bytes) + ".md");
    {
        const QByteArray text = "# K\n\n" + bench::markdown_text(bytes - 5);
        std::ofstream(file, std::ios::binary).write(text.constData(), text.size());
    }
    auto tab = std::make_unique<zun_app::EditorWidget>(plugins, &host);
    tab->resize(1000, 800);
    tab->show();
    if (!tab->load_file(file)) return run;
    tab->toggle_preview();
    QWebEnginePage* page = nullptr;
    bench::pump_until(
        [&] {
            auto* web = tab->findChild<QWebEngineView*>();
            page = web != nullptr ? web->page() : nullptr;
            return page != nullptr;
        },
        kTimeoutMs);
    if (page == nullptr) return run;
    // The first page, renderer start included, before any key.
    bench::pump_until([&] { return shown_heading(page) == 1; }, kTimeoutMs);

    editor::Document* document = tab->document();
    std::vector<double> key_at(keys + 1, 0);
    std::vector<double> shown_at(keys + 1, -1);
    bench::Stopwatch clock;
    int shown = 0;
    double last_newer = 0;
    for (int key = 1; key <= keys; ++key) {
        const double due = key * kKeyIntervalMs;
        bench::pump_until(
            [&] {
                if (watch) {
                    const int now = shown_heading(page) - 1;
                    const double at = clock.ms();
                    if (now > shown) {
                        for (int k = shown + 1; k <= now && k <= keys; ++k) shown_at[k] = at;
                        if (shown > 0) run.longest_stale_ms = std::max(run.longest_stale_ms, at - last_newer);
                        shown = now;
                        last_newer = at;
                    }
                }
                return clock.ms() >= due;
            },
            kTimeoutMs);
        if (key == 1) last_newer = clock.ms();
        const char letter[] = {static_cast<char>('a' + key % 26)};
        bench::Stopwatch refresh;
        key_at[key] = clock.ms();
        document->insert(3 + (key - 1), std::string_view(letter, 1), 0);
        QCoreApplication::sendPostedEvents(tab.get(), QEvent::MetaCall);
        run.refresh_ms.push_back(refresh.ms());
    }
    if (watch) {
        bench::pump_until(
            [&] {
                const int now = shown_heading(page) - 1;
                const double at = clock.ms();
                if (now > shown) {
                    for (int k = shown + 1; k <= now && k <= keys; ++k) shown_at[k] = at;
                    if (shown > 0 && shown < keys) run.longest_stale_ms = std::max(run.longest_stale_ms, at - last_newer);
                    shown = now;
                    last_newer = at;
                }
                return shown >= keys;
            },
            kTimeoutMs);
        for (int k = 1; k <= keys; ++k) {
            if (shown_at[k] >= 0) run.shown_ms.push_back(shown_at[k] - key_at[k]);
        }
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zun_app::entry::disable_web_sandbox_as_root();
    if (!zun_app::entry::register_web_schemes(ZUN_WEB_PLUGIN_DIR)) {
        std::fprintf(stderr, "the page renderer did not register its schemes\n");
        return 1;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    bench::QtBenchApp app(argc, argv);
    zun_app::WebPreviewHost host;
    if (!host.load(QStringLiteral(ZUN_WEB_PLUGIN_DIR)) || host.markdown_provider == nullptr) {
        std::fprintf(stderr, "the Markdown preview provider did not load\n");
        return 1;
    }
    editor::PluginManager plugins;
    bench::ScratchFolder folder("zun-preview-typing");

    const Run small = type_into(plugins, host, folder.path(), 10 << 10, 30, true);
    bench::figure("editor_tab_preview_refresh_gui_ms_10kb", bench::median(small.refresh_ms), "ms");
    bench::figure("editor_tab_preview_key_to_page_ms_10kb_median", bench::median(small.shown_ms), "ms");
    bench::figure("editor_tab_preview_key_to_page_ms_10kb_p95", bench::p95(small.shown_ms), "ms");

    const Run medium = type_into(plugins, host, folder.path(), 100 << 10, 50, true);
    bench::figure("editor_tab_preview_refresh_gui_ms_100kb", bench::median(medium.refresh_ms), "ms");
    bench::figure("editor_tab_preview_key_to_page_ms_100kb_median", bench::median(medium.shown_ms), "ms");
    bench::figure("editor_tab_preview_key_to_page_ms_100kb_p95", bench::p95(medium.shown_ms), "ms");
    bench::figure("editor_tab_preview_longest_stale_page_ms_100kb", medium.longest_stale_ms, "ms");

    for (const auto& [name, bytes] : {std::pair{"1mb", qsizetype{1} << 20}, std::pair{"5mb", qsizetype{5} << 20}}) {
        const Run large = type_into(plugins, host, folder.path(), bytes, 30, false);
        const std::string median = std::string("editor_tab_preview_refresh_gui_ms_") + name;
        const std::string worst = median + "_p95";
        bench::figure(median.c_str(), bench::median(large.refresh_ms), "ms");
        bench::figure(worst.c_str(), bench::p95(large.refresh_ms), "ms");
    }
    return 0;
}
