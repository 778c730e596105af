// Source control in the tabs, on scratch repositories run through the git
// test provider (HOME and the system configuration kept out of git):
// - a diff tab of a 1 MiB file with 1,000 changed hunks: the provider's
//   diff, the model and the tab's set_model, against `git diff --no-color`
//   of the same file in the same run (target ≤ 1.5 ×), and from_abi plus
//   set_model alone (target ≤ 50 ms);
// - the change gutter of a document of 4 MiB − 1 byte with 5,000 hunks: the
//   GUI thread's processor time per refresh (target ≤ 10 ms), and typing a
//   character every 20 ms for 5 s, the longest gap a 10 ms probe timer sees
//   (target ≤ 50 ms);
// - Stage All of 10,000 new files ($ZUN_BENCH_STAGE_FILES to change the
//   count): the longest probe gap meanwhile (target ≤ 50 ms), and the total
//   beside `git add -A` of the same files (reported: the provider takes one
//   path per call).
// Links: zun_app_shell
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/diff/diff_view.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/projects/vcs/source_control_worker.h"
#include "app/shell/window/window_source_control.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr int kProbeMs = 10;

bool run(const fs::path& folder, const QStringList& args, QByteArray* out = nullptr) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral("git"), args);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (out != nullptr) *out = process.readAllStandardOutput();
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok) std::fprintf(stderr, "git %s failed: %s\n", qPrintable(args.join(' ')), process.readAllStandardError().constData());
    return ok;
}

fs::path make_repo(const fs::path& scratch, const std::string& name) {
    const fs::path repo = scratch / name;
    fs::create_directories(repo);
    run(repo, {"init", "-q"});
    run(repo, {"config", "user.name", "Bench"});
    run(repo, {"config", "user.email", "bench@example.invalid"});
    return repo;
}

// One line of mixed scripts, exactly `width` bytes with its line feed.
std::string line_of(const std::string& words, size_t width) {
    std::string line = words;
    line.resize(width - 1, 'x');
    return line + "\n";
}

// Lines of 64 bytes filling `bytes`.
std::vector<std::string> numbered_lines(size_t bytes) {
    std::vector<std::string> lines;
    for (size_t total = 0; total < bytes; total += 64)
        lines.push_back(line_of("строка " + std::to_string(lines.size()) + " 漢字 🙂 ", 64));
    return lines;
}

// Every `lines.size() / count`-th line changed, keeping its length.
void change_lines(std::vector<std::string>& lines, size_t count) {
    const size_t step = lines.size() / count;
    for (size_t i = 0; i < count; ++i) lines[i * step + step / 2] = line_of("changed " + std::to_string(i) + " изменено", 64);
}

// The lines, cut to `size` bytes when given.
void write(const fs::path& file, const std::vector<std::string>& lines, size_t size = 0) {
    std::string text;
    for (const std::string& line : lines) text += line;
    if (size != 0) text.resize(size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The gaps between ticks of a probe timer while `until` is false.
struct Gaps {
    double longest = 0;
    double p99 = 0;
    int over_50ms = 0;
};

template <class Until>
Gaps probe_gaps(Until until, int limit_ms) {
    QEventLoop loop;
    bench::Stopwatch clock;
    double last = 0;
    std::vector<double> gaps;
    QTimer probe;
    probe.setInterval(kProbeMs);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = clock.ms();
        gaps.push_back(now - last);
        last = now;
        if (until() || now > limit_ms) loop.quit();
    });
    probe.start();
    loop.exec();
    Gaps out;
    if (gaps.empty()) return out;
    std::sort(gaps.begin(), gaps.end());
    out.longest = gaps.back();
    out.p99 = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    out.over_50ms = static_cast<int>(gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), 50.0));
    return out;
}

template <class Until>
double longest_gap(Until until, int limit_ms) {
    return probe_gaps(until, limit_ms).longest;
}

void diff_tab_figures(editor::PluginManager& plugins, const fs::path& scratch) {
    const fs::path repo = make_repo(scratch, "diff");
    std::vector<std::string> lines = numbered_lines(size_t{1} << 20);
    const fs::path file = repo / "one-mebibyte.txt";
    write(file, lines);
    run(repo, {"add", "-A"});
    run(repo, {"commit", "-q", "-m", "base"});
    change_lines(lines, 1000);
    write(file, lines);

    const QString path = QString::fromStdString(file.string());
    const EditorPluginInfo* info = plugins.find_vcs_provider()->info;
    std::vector<double> git_ms, open_ms, convert_ms;
    zun_app::DiffView tab;
    tab.resize(1200, 800);
    int hunks = 0;
    for (int round = 0; round <= kRounds; ++round) {
        bench::Stopwatch git_clock;
        run(repo, {"diff", "--no-color", "--", "one-mebibyte.txt"});
        const double git_round = git_clock.ms();

        bench::Stopwatch open_clock;
        zun_app::DiffModel model;
        if (!zun_app::WindowSourceControl::build_diff_model(plugins, path, 0, model)) return;
        tab.set_model(model);
        const double open_round = open_clock.ms();
        hunks = static_cast<int>(model.hunks.size());

        EditorSideBySideDiff* diff = nullptr;
        EditorVcsHunkList* list = nullptr;
        info->vcs_diff(path.toUtf8().constData(), 0, &diff, &list);
        bench::Stopwatch convert_clock;
        const zun_app::DiffModel converted = zun_app::DiffView::from_abi(diff, list, path, 0);
        tab.set_model(converted);
        const double convert_round = convert_clock.ms();
        info->vcs_free_diff(diff);
        info->vcs_free_hunks(list);
        if (round == 0) continue;  // warm-up
        git_ms.push_back(git_round);
        open_ms.push_back(open_round);
        convert_ms.push_back(convert_round);
    }
    bench::figure("diff_tab_hunks", hunks, "hunks");
    bench::figure("diff_tab_git_diff_ms", bench::median(git_ms), "ms");
    bench::figure("diff_tab_open_ms", bench::median(open_ms), "ms");
    bench::figure("diff_tab_open_vs_git_ratio (target <= 1.5)", bench::median(open_ms) / bench::median(git_ms), "x");
    bench::figure("diff_tab_from_abi_set_model_ms (target <= 50)", bench::median(convert_ms), "ms");
}

void gutter_figures(editor::PluginManager& plugins, const fs::path& scratch) {
    const fs::path repo = make_repo(scratch, "gutter");
    const size_t size = (size_t{4} << 20) - 1;
    std::vector<std::string> lines = numbered_lines(size);
    const fs::path file = repo / "four-mebibytes.txt";
    write(file, lines, size);
    run(repo, {"add", "-A"});
    run(repo, {"commit", "-q", "-m", "base"});
    change_lines(lines, 5000);
    write(file, lines, size);

    zun_app::EditorWidget tab(plugins, nullptr);
    tab.resize(1200, 800);
    tab.show();
    if (tab.load_file(file, std::nullopt) != zun_app::EditorWidget::kLoaded) return;
    bench::figure("gutter_document_bytes", static_cast<double>(tab.document()->table.size()), "bytes");
    std::vector<double> gui_ms;
    size_t markers = 0;
    for (int round = 0; round <= kRounds; ++round) {
        QEventLoop loop;
        const double cpu_start = bench::thread_cpu_ms();
        tab.recompute_vcs();
        QTimer poll;
        poll.setInterval(20);  // waking the GUI thread more often would count as its work
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!tab.vcs().diff_running()) loop.quit();
        });
        poll.start();
        loop.exec();
        QCoreApplication::processEvents();
        const double cpu = bench::thread_cpu_ms() - cpu_start;
        markers = tab.vcs().markers().size();
        if (round > 0) gui_ms.push_back(cpu);
    }
    std::vector<double> text_ms, markers_ms;
    for (int round = 0; round < kRounds; ++round) {
        bench::Stopwatch text_clock;
        const std::string text = tab.vcs_text();
        text_ms.push_back(text_clock.ms());
        std::vector<zun_app::DiffMarker> copy = tab.vcs().markers();
        bench::Stopwatch markers_clock;
        tab.view()->set_diff_markers(std::move(copy));
        tab.view()->viewport()->repaint();
        markers_ms.push_back(markers_clock.ms());
    }
    bench::figure("gutter_hunks", static_cast<double>(markers), "hunks");
    bench::figure("gutter_text_ms", bench::median(text_ms), "ms");
    bench::figure("gutter_markers_and_repaint_ms", bench::median(markers_ms), "ms");
    bench::figure("gutter_gui_ms_per_refresh (target <= 10)", bench::median(gui_ms), "ms");

    // Typing every 20 ms for 5 s.
    QTimer typist;
    typist.setInterval(20);
    int typed = 0;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        tab.edit_controller()->type_text(QStringLiteral("ж"));
        ++typed;
    });
    typist.start();
    bench::Stopwatch clock;
    const double gap = longest_gap([&] { return clock.ms() >= 5000; }, 60000);
    typist.stop();
    bench::figure("gutter_typing_chars", typed, "chars");
    bench::figure("gutter_typing_longest_probe_gap_ms (target <= 50)", gap, "ms");
}

void stage_all_figures(editor::PluginManager& plugins, const fs::path& scratch) {
    int count = 10000;
    if (const char* wanted = std::getenv("ZUN_BENCH_STAGE_FILES"); wanted != nullptr && std::atoi(wanted) > 0)
        count = std::atoi(wanted);
    const fs::path repo = make_repo(scratch, "stage");
    std::ofstream(repo / "base.txt") << "base\n";
    run(repo, {"add", "-A"});
    run(repo, {"commit", "-q", "-m", "base"});
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const fs::path file = repo / ("d" + std::to_string(i % 100)) / ("файл " + std::to_string(i) + ".txt");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "new " << i << "\n";
        paths << QString::fromStdString(file.string());
    }
    bench::Stopwatch git_clock;
    run(repo, {"add", "-A"});
    const double git_ms = git_clock.ms();
    run(repo, {"reset", "-q"});

    zun_app::SourceControlPanel panel;
    zun_app::SourceControlBinding binding(
        plugins, &panel,
        zun_app::SourceControlBinding::Window{[repo] { return QString::fromStdString(repo.string()); },
                                              [repo](const QString&) { return QString::fromStdString(repo.string()); },
                                              [] { return QStringLiteral("git"); }});
    // The same probe over an idle GUI thread first: on a loaded machine the
    // thread waits for a processor now and then, whatever it runs.
    bench::Stopwatch idle;
    const Gaps idle_gaps = probe_gaps([&] { return idle.ms() >= 10000; }, 60000);
    bool done = false;
    QObject::connect(&binding, &zun_app::SourceControlBinding::pathsFinished, [&] { done = true; });
    bench::Stopwatch total;
    binding.run_paths(zun_app::SourceControlWorker::kStagePaths, paths);
    const Gaps gaps = probe_gaps([&] { return done; }, 3600000);
    const double total_ms = total.ms();
    QByteArray staged;
    run(repo, {"diff", "--cached", "--name-only", "-z"}, &staged);
    bench::figure("stage_all_files", static_cast<double>(staged.count('\0')), "files");
    bench::figure("stage_all_longest_probe_gap_ms (target <= 50)", gaps.longest, "ms");
    bench::figure("stage_all_p99_probe_gap_ms", gaps.p99, "ms");
    bench::figure("stage_all_probe_gaps_over_50ms", gaps.over_50ms, "gaps");
    bench::figure("idle_10s_longest_probe_gap_ms", idle_gaps.longest, "ms");
    bench::figure("idle_10s_p99_probe_gap_ms", idle_gaps.p99, "ms");
    bench::figure("stage_all_total_ms", total_ms, "ms");
    bench::figure("stage_all_git_add_all_ms", git_ms, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    const bench::ScratchFolder folder("zun-scm-tabs-bench");
    if (folder.path().empty()) return 1;
    const fs::path& scratch = folder.path();
    qputenv("HOME", QFile::encodeName(QString::fromStdString(scratch.string())));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");

    editor::PluginManager plugins;
    if (plugins.load_one(ZUN_GIT_VCS_PLUGIN) == nullptr) return 1;
    const QStringList only = QCoreApplication::arguments().mid(1);
    if (only.isEmpty() || only.contains("diff")) diff_tab_figures(plugins, scratch);
    if (only.isEmpty() || only.contains("gutter")) gutter_figures(plugins, scratch);
    if (only.isEmpty() || only.contains("stage")) stage_all_figures(plugins, scratch);
    return 0;
}
