// In-document find of the editor tab on the offscreen platform: Find Next
// through a 1 GiB file of lines with a match every 4 MiB, from its start to
// its end (mean and worst step), a needle that is absent (one step that
// ends in "No nearby match"), the refresh of the list near the view in that
// file and in a 1 GiB file that is one single line, and Replace All of
// 1,000,000 matches in a Normal document with its undo.
// Links: zun_app_editor_tab
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor_tab_fixture.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

using zun_app::EditorWidget;

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMatchEvery = uint64_t{4} << 20;
constexpr const char* kNeedle = "needle-of-the-bench";

// 1 GiB of 80-byte lines with a line holding kNeedle every 4 MiB. Written
// under a temporary name and reused once it exists with its size.
std::filesystem::path generated_with_needles(const std::string& name) {
    const std::filesystem::path path = bench::data_dir() / name;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == kGiB && !ec) return path;
    const std::filesystem::path partial = path.string() + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    std::string line(79, 'a');
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + (i * 7) % 26);
    line += '\n';
    std::string block;
    while (block.size() + line.size() <= kMatchEvery) block += line;
    block.resize(kMatchEvery, 'z');
    block.back() = '\n';
    const std::string marked = std::string(kNeedle) + "\n";
    block.replace(block.size() / 2, marked.size(), marked);
    for (uint64_t written = 0; written < kGiB; written += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out.close();
    if (!out) return {};
    std::filesystem::rename(partial, path, ec);
    return ec ? std::filesystem::path() : path;
}

using bench::make_tab;

bool load_and_index(EditorWidget& tab, const std::filesystem::path& path) {
    bool finalized = false;
    const auto done = QObject::connect(&tab, &EditorWidget::indexFinalized, [&finalized] { finalized = true; });
    if (tab.load_file(path, std::nullopt) != EditorWidget::kLoaded) return false;
    const bool indexed =
        !tab.document()->table.is_progressive() || bench::pump_until([&] { return finalized; }, 120000);
    QObject::disconnect(done);
    bench::pump_until([] { return true; }, 0);
    return indexed;
}

void set_toggle(zun_app::FindBar& bar, const char* role, bool on) {
    for (QToolButton* b : bar.findChildren<QToolButton*>()) {
        if (b->property("role").toString() == QLatin1String(role)) b->setChecked(on);
    }
}

QString label_of(zun_app::FindBar& bar) { return bar.findChild<QLabel*>(QStringLiteral("findCount"))->text(); }

// Opens the bar on `needle`; the pending refresh of the needle change is
// run before the clock starts.
void open_on(EditorWidget& tab, const QString& needle) {
    tab.show_find_bar();
    tab.find_bar()->setNeedle(needle);
    tab.perform_search(false);
    QCoreApplication::processEvents();
}

// The worst and mean time of `runs` near-the-view refreshes.
void time_refresh(EditorWidget& tab, const char* name) {
    double worst = 0;
    double total = 0;
    constexpr int kRuns = 20;
    for (int i = 0; i < kRuns; ++i) {
        bench::Stopwatch clock;
        tab.perform_search(false);
        const double ms = clock.ms();
        worst = std::max(worst, ms);
        total += ms;
    }
    bench::figure((std::string("refresh_near_view_") + name + "_mean").c_str(), total / kRuns, "ms");
    bench::figure((std::string("refresh_near_view_") + name + "_max").c_str(), worst, "ms");
    bench::figure((std::string("refresh_near_view_") + name + "_listed").c_str(),
                  static_cast<double>(tab.search_matches().size()), "matches");
}

void find_next_through(EditorWidget& tab) {
    open_on(tab, QString::fromLatin1(kNeedle));
    set_toggle(*tab.find_bar(), "wrap", false);
    tab.view()->reset_carets_to(0);
    double worst = 0;
    double total = 0;
    int steps = 0;
    uint64_t last = 0;
    for (;;) {
        bench::Stopwatch clock;
        tab.find_next();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const double ms = clock.ms();
        const uint64_t head = tab.view()->carets().primary().head;
        if (head <= last) break;  // the end: "No nearby match"
        last = head;
        worst = std::max(worst, ms);
        total += ms;
        ++steps;
    }
    bench::figure("find_next_1g_steps", steps, "steps");
    bench::figure("find_next_1g_step_mean", steps ? total / steps : 0, "ms");
    bench::figure("find_next_1g_step_max", worst, "ms");
    bench::figure("find_next_1g_reached_the_last", last + kMatchEvery > tab.document()->table.size() ? 1 : 0, "bool");
    time_refresh(tab, "1g_lines");

    // An absent needle from the middle: one step that gives up.
    open_on(tab, QStringLiteral("absent-needle"));
    const uint64_t middle = tab.document()->table.size() / 2;
    tab.view()->reset_carets_to(middle);
    bench::Stopwatch clock;
    tab.find_next();
    bench::figure("find_absent_1g_ms", clock.ms(), "ms");
    bench::figure("find_absent_1g_no_nearby_match",
                  label_of(*tab.find_bar()) == QStringLiteral("No nearby match") ? 1 : 0, "bool");
    bench::figure("find_absent_budget", static_cast<double>(EditorWidget::kScanBudgetBytes) / (1 << 20), "MiB");
}

void replace_all_million(editor::PluginManager& plugins) {
    auto tab = make_tab(plugins);
    // 40,000 lines of 25 matches.
    std::string text;
    text.reserve(3'040'000);
    for (int i = 0; i < 1'000'000; ++i) text += i % 25 == 24 ? "ab\n" : "ab ";
    tab->document()->replace_all(text);
    QCoreApplication::processEvents();
    tab->show_replace_bar();
    tab->find_bar()->setNeedle(QStringLiteral("ab"));
    tab->perform_search(false);
    QCoreApplication::processEvents();
    bench::Stopwatch clock;
    emit tab->find_bar()->replaceAllRequested(QStringLiteral("ab"), QStringLiteral("xyz"), false, false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bench::figure("replace_all_1m_ms", clock.ms(), "ms");
    const bool all = tab->document()->table.size() == 4'000'000;
    bench::figure("replace_all_1m_all_replaced", all ? 1 : 0, "bool");
    clock.restart();
    tab->undo();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bench::figure("replace_all_1m_undo_ms", clock.ms(), "ms");
    bench::figure("replace_all_1m_undo_restored", tab->document()->table.size() == 3'000'000 ? 1 : 0, "bool");
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "editor-find-data-XXXXXX").string()));
    if (!data_home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    editor::PluginManager plugins;

    replace_all_million(plugins);

    const std::filesystem::path lines = generated_with_needles("editor_find_bench_1g.txt");
    const std::filesystem::path one_line = bench::generated_one_line("editor_find_bench_one_line_1g.txt", kGiB);
    if (lines.empty() || one_line.empty()) {
        std::fprintf(stderr, "cannot generate the input files\n");
        return 1;
    }
    {
        bench::warm_page_cache(lines);
        auto tab = make_tab(plugins);
        if (!load_and_index(*tab, lines)) return 1;
        find_next_through(*tab);
    }
    {
        bench::warm_page_cache(one_line);
        auto tab = make_tab(plugins);
        if (!load_and_index(*tab, one_line)) return 1;
        open_on(*tab, QStringLiteral("abc"));
        time_refresh(*tab, "1g_one_line");
        tab->view()->reset_carets_to(tab->document()->table.size() / 2);
        tab->view()->scroll_to_primary();
        QCoreApplication::processEvents();
        time_refresh(*tab, "1g_one_line_middle");
    }
    return 0;
}
