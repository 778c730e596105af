// Links: zun_app_search_panel zun_app_editor_tab zun_app_projects
// A search run from the find-in-files panel over the Linux tree
// ($ZUN_BENCH_CORPUS, scripts/bench_corpus), warm, in a window painted by a
// virtual X server, against ripgrep (`rg --no-ignore --hidden -F -n`, read
// through a pipe) and a bare editor::file_search of the same snapshot, all in
// the same run, with rules that exclude nothing on every side:
//  1. from Return in the query field to the first line row painted with its
//     text (rare and common literals; target 0.5 × ripgrep's whole run);
//  2. from Return to the first frame after the finish report that shows the
//     final status and every visible row's text, with every result in the
//     list (targets 1.5 × ripgrep for the rare and the absent literal, 2 ×
//     for the common one, and 1.15 × the bare search + 30 ms for all three);
//  3. the same with the tree as a project folder whose content index the
//     service built (targets 50 ms for the rare and the absent literal; the
//     common one printed, never slower than without the index);
// and meanwhile the largest gap of a 10 ms probe timer on the GUI thread
// (target 50 ms), and the heap the common run's results hold per match.
// Each time is the median of three runs after one warm-up.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/results/search_result_model.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/search/file_search.h"
#include "editor/workspace/table/file_table.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"
#include "virtual_screen.h"

namespace {

namespace fs = std::filesystem;
using zun_app::ContentIndexService;
using zun_app::FileTableService;
using zun_app::FindInFilesDock;
using zun_app::SearchResultModel;

constexpr double kWaitMs = 30 * 60 * 1000;
constexpr double kRunWaitMs = 120'000;

QString qpath(const fs::path& p) { return QFile::decodeName(p.c_str()); }

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// ripgrep's whole run with its output read through a pipe, median of three
// after a warm-up.
double time_rg(const fs::path& root, const std::string& literal) {
    const std::string command =
        "rg --no-ignore --hidden -F -n -e " + shell_quote(literal) + " " + shell_quote(root.string());
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        const bench::Stopwatch watch;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return 0;
        char buffer[1 << 16];
        while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
        }
        ::pclose(pipe);
        if (i > 0) times.push_back(watch.ms());
    }
    return bench::median(times);
}

// The engine's own search of the snapshot, every match delivered and dropped.
double time_bare(const editor::FileTable& table, const std::string& literal) {
    editor::FileSearchOptions options;
    options.search = {true, false, false};
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        uint64_t matches = 0;
        const bench::Stopwatch watch;
        editor::file_search(table, literal, options, [&](editor::FileSearchResult r) { matches += r.matches.size(); });
        if (i > 0) times.push_back(watch.ms());
    }
    return bench::median(times);
}

// Watches the paints of the result list and the status line and notes the
// first frame with a line row's text and the first one that shows the end
// of the run.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(FindInFilesDock& panel) : panel_(panel) {
        panel_.result_view()->viewport()->installEventFilter(this);
        panel_.status_label()->installEventFilter(this);
    }
    void arm() {
        first_row_ = false;
        final_frame_ = false;
    }
    bool first_row() const { return first_row_; }
    bool final_frame() const { return final_frame_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // What is about to be painted is the state now.
            const auto [any_text, all_texts] = visible_rows();
            if (watched == panel_.result_view()->viewport() && any_text) first_row_ = true;
            // The run is over only once its last results are in the list.
            const bool settled = !panel_.running() && panel_.result_model()->flush_delay() < 0;
            if (settled && all_texts) final_frame_ = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Whether some visible line row has its text, and whether all have.
    std::pair<bool, bool> visible_rows() const {
        const QTreeView* view = panel_.result_view();
        const int height = view->viewport()->height();
        bool any = false, all = true;
        QModelIndex index = view->indexAt(QPoint(4, 1));
        while (index.isValid() && view->visualRect(index).top() < height) {
            if (index.data(SearchResultModel::KindRole).toInt() == 1) {
                const bool loaded = index.data(SearchResultModel::LoadedRole).toBool();
                any = any || loaded;
                all = all && loaded;
            }
            index = view->indexBelow(index);
        }
        return {any, all};
    }

    FindInFilesDock& panel_;
    bool first_row_ = false;
    bool final_frame_ = false;
};

struct RunTimes {
    double first_row = -1;  // -1: no row
    double final_frame = 0;
    double gap = 0;
    double heap_per_match = 0;
};

// Return in the query field and the run to its final frame.
RunTimes run_once(FindInFilesDock& panel, FrameWatch& watch, const QString& literal) {
    panel.cancel_search();
    bench::pump_until([] { return false; }, 50);
    const uint64_t heap_before = bench::heap_in_use();
    panel.query_field()->setText(literal);
    watch.arm();
    RunTimes times;
    const bench::GapProbe probe;
    const bench::Stopwatch clock;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(panel.query_field(), &press);
    QApplication::sendEvent(panel.query_field(), &release);
    bench::pump_until(
        [&] {
            if (times.first_row < 0 && watch.first_row()) times.first_row = clock.ms();
            return watch.final_frame();
        },
        kRunWaitMs);
    times.final_frame = clock.ms();
    times.gap = probe.largest();
    const uint64_t matches = panel.result_model()->store().match_count();
    const uint64_t heap_after = bench::heap_in_use();
    if (matches > 0 && heap_after > heap_before) times.heap_per_match = double(heap_after - heap_before) / double(matches);
    return times;
}

RunTimes run_median(FindInFilesDock& panel, FrameWatch& watch, const QString& literal) {
    run_once(panel, watch, literal);
    std::vector<double> firsts, finals;
    RunTimes out;
    for (int i = 0; i < 3; ++i) {
        const RunTimes t = run_once(panel, watch, literal);
        if (t.first_row >= 0) firsts.push_back(t.first_row);
        finals.push_back(t.final_frame);
        out.gap = std::max(out.gap, t.gap);
        out.heap_per_match = t.heap_per_match;
    }
    out.first_row = firsts.empty() ? -1 : bench::median(firsts);
    out.final_frame = bench::median(finals);
    return out;
}

struct Literal {
    const char* name;
    std::string text;
    double final_ratio;  // of ripgrep's run
    bool first_row_target;
};

const Literal kLiterals[] = {
    {"rare", "fanotify_mark", 1.5, true},
    {"common", "unsigned long", 2.0, true},
    {"absent", "zun_absent_literal_38", 1.5, false},
};

// Registers the root as the window does and waits for its checked table.
bool register_root(FileTableService& tables, const QObject& owner, const FileTableService::Root& root) {
    tables.set_roots(&owner, {root});
    return bench::pump_until(
        [&] {
            return tables.snapshot(root.folder).table != nullptr && tables.is_watched(root.folder) &&
                   !tables.is_reconciling(root.folder) && !tables.is_rebuilding(root.folder);
        },
        kWaitMs);
}

}  // namespace

int main(int argc, char** argv) {
    bench::VirtualScreen screen;
    screen.use_for_qt("find_in_files_run_bench");
    const fs::path corpus = bench::corpus_dir("find_in_files_run_bench");
    if (corpus.empty()) return 0;
    if (std::system("command -v rg >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "find_in_files_run_bench: ripgrep is not installed\n");
        return 0;
    }
    // The stored tables and the project's index live in a folder of this run.
    // On disk rather than in memory: the index of the tree is large.
    const QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/zun-find-run-bench-XXXXXX"));
    if (!scratch.isValid()) return 1;
    const fs::path work_path(QFile::encodeName(scratch.path()).toStdString());
    qputenv("XDG_DATA_HOME", QFile::encodeName(qpath(work_path / "data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(qpath(work_path / "cache")));
    bench::QtBenchApp app(argc, argv);
    editor::PluginManager plugins;
    const QString root = qpath(corpus);
    const auto everything = std::make_shared<const editor::RootRules>();

    FileTableService tables;
    ContentIndexService indexes(tables);
    QWidget window;
    window.resize(520, 760);
    auto* panel = new FindInFilesDock(plugins, &window);
    panel->resize(window.size());
    panel->set_services(&tables, &indexes);
    panel->set_folders(root, {root}, {}, QString(), QString());
    FrameWatch watch(*panel);
    window.show();
    bench::pump_until([&] { return window.isVisible(); }, 5000);

    const QObject owner;
    if (!register_root(tables, owner, FileTableService::Root{root, QString(), everything})) return 1;
    const editor::FileTableSnapshot snapshot = tables.snapshot(root);
    bench::figure("find_run_tree_files", double(snapshot.table->file_count()), "files");

    // A literal's name as the argument runs only that one, without the index.
    const std::string only = argc > 1 ? argv[1] : "";
    std::vector<double> plain_finals;
    for (const Literal& literal : kLiterals) {
        if (!only.empty() && only != literal.name) continue;
        const double rg = time_rg(corpus, literal.text);
        const double bare = time_bare(*snapshot.table, literal.text);
        const RunTimes t = run_median(*panel, watch, QString::fromStdString(literal.text));
        plain_finals.push_back(t.final_frame);
        const std::string base = std::string("find_run_") + literal.name;
        bench::figure((base + "_matches").c_str(), double(panel->result_model()->store().match_count()), "matches");
        bench::figure((base + "_rg_ms").c_str(), rg, "ms");
        bench::figure((base + "_bare_ms").c_str(), bare, "ms");
        if (literal.first_row_target) {
            bench::figure((base + "_first_row_ms").c_str(), t.first_row, "ms");
            bench::figure((base + "_first_row_of_rg").c_str(), rg > 0 ? t.first_row / rg : 0, "x");
            bench::figure((base + "_first_row_target_of_rg").c_str(), 0.5, "x");
        }
        bench::figure((base + "_final_frame_ms").c_str(), t.final_frame, "ms");
        bench::figure((base + "_final_frame_of_rg").c_str(), rg > 0 ? t.final_frame / rg : 0, "x");
        bench::figure((base + "_final_frame_target_of_rg").c_str(), literal.final_ratio, "x");
        bench::figure((base + "_final_frame_target_ms").c_str(), 1.15 * bare + 30, "ms");
        bench::figure((base + "_gui_gap_ms").c_str(), t.gap, "ms");
        if (std::string(literal.name) == "common") {
            bench::figure((base + "_heap_per_match").c_str(), t.heap_per_match, "B");
        }
    }
    bench::figure("find_run_gui_gap_target_ms", 50, "ms");
    if (!only.empty()) return 0;

    // The same tree as a project folder: its table and content index stored
    // under the project's folder, the index built by the service.
    fs::create_directories(work_path / "project/.zun");
    const fs::path project = work_path / "project/.zun/.zunproject";
    std::ofstream(project) << "{\"folders\": [{\"path\": \"" << corpus.string() << "\"}]}\n";
    const FileTableService::Root record{root, qpath(project), everything};
    if (!register_root(tables, owner, record)) return 1;
    if (!bench::pump_until([&] { return indexes.search_index(root) != nullptr && !indexes.progress().active; },
                           kWaitMs)) {
        std::fprintf(stderr, "find_in_files_run_bench: the content index was not built\n");
        return 1;
    }
    panel->set_folders(root, {root}, {root}, QStringLiteral("linux"), qpath(project));
    for (size_t i = 0; i < std::size(kLiterals); ++i) {
        const Literal& literal = kLiterals[i];
        const RunTimes t = run_median(*panel, watch, QString::fromStdString(literal.text));
        const std::string base = std::string("find_run_indexed_") + literal.name;
        bench::figure((base + "_final_frame_ms").c_str(), t.final_frame, "ms");
        if (std::string(literal.name) == "common") {
            bench::figure((base + "_final_frame_of_plain").c_str(), t.final_frame / plain_finals[i], "x");
            bench::figure((base + "_final_frame_target_of_plain").c_str(), 1.0, "x");
        } else {
            bench::figure((base + "_final_frame_target_ms").c_str(), 50, "ms");
        }
        bench::figure((base + "_gui_gap_ms").c_str(), t.gap, "ms");
    }
    panel->cancel_search();
    tables.set_roots(&owner, {});
    indexes.shutdown();
    return 0;
}
