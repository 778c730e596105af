// The source-control refresh over the Linux source tree ($ZUN_BENCH_CORPUS)
// committed into a scratch repository (in /dev/shm where there is one,
// removed at the end), with 10,000 files modified, 500 more staged and 500
// new:
// - dispatch to filled panel: from the request leaving the window to the
//   panel's list holding its 11,000 rows, against `git status
//   --porcelain=v2 -z --untracked-files=all` plus `git symbolic-ref --short
//   HEAD` run here by the same machine in the same run (target: ≤ 1.25 ×);
// - the GUI thread's processor time over that span (target ≤ 30 ms) and the
//   longest gap a 10 ms probe timer sees (target ≤ 50 ms);
// - the list's first frame and its frames scrolled page by page (target
//   ≤ 16 ms a frame at p99).
// Links: zun_app_projects
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/projects/vcs/change_list_model.h"
#include "app/projects/vcs/source_control_binding.h"
#include "app/projects/vcs/source_control_panel.h"
#include "bench_support.h"
#include "editor/plugins/plugin_manager.h"
#include "frame_times.h"
#include "qt_bench_app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kModified = 10000;
constexpr int kStaged = 500;
constexpr int kNew = 500;
constexpr int kRounds = 5;
constexpr int kProbeMs = 10;

// Runs `program` with `args` in `folder`, `input` on its standard input;
// its standard output, or nothing when it failed.
QByteArray run(const QString& folder, const QString& program, const QStringList& args, const QByteArray& input = {},
               bool* ok = nullptr) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const bool good = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok != nullptr) *ok = good;
    if (!good) std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(' ')),
                            process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

void append(const fs::path& file, const std::string& text) {
    // A new file in place of the old one: the copy stays apart from the corpus.
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(file);
    std::ofstream out(file, std::ios::binary);
    out << bytes << text;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    const fs::path corpus = bench::corpus_dir("source_control_bench");
    if (corpus.empty()) return 0;
    const bench::ScratchFolder folder("zun-scm-bench");
    if (folder.path().empty()) return 1;
    const fs::path& scratch = folder.path();
    const fs::path repo_path = scratch / "linux";
    const QString repo = QString::fromStdString(repo_path.string());
    qputenv("HOME", QFile::encodeName(QString::fromStdString(scratch.string())));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");

    // The repository: the tree committed once, then the changes.
    bool ok = true;
    run(QString::fromStdString(scratch.string()), "cp", {"-a", QString::fromStdString(corpus.string()) + "/.", repo});
    // The packaged tree's top-level ignore file ignores everything at its
    // top (the packager's own rule); without that rule the tree is a
    // repository as its developers have it.
    {
        const fs::path ignore = repo_path / ".gitignore";
        std::ifstream in(ignore);
        std::string kept, line;
        while (std::getline(in, line)) {
            if (line != "/*" && line != "!/debian/") kept += line + "\n";
        }
        in.close();
        fs::remove(ignore);
        std::ofstream(ignore) << kept;
    }
    run(repo, "git", {"init", "-q"});
    run(repo, "git", {"config", "user.name", "Bench"});
    run(repo, "git", {"config", "user.email", "bench@example.invalid"});
    run(repo, "git", {"add", "-A"}, {}, &ok);
    run(repo, "git", {"commit", "-q", "-m", "base"}, {}, &ok);
    if (!ok) return 1;
    const QList<QByteArray> tracked = run(repo, "git", {"ls-files", "-z"}).split('\0');
    const int stride = std::max<int>(1, static_cast<int>(tracked.size()) / (kModified + kStaged));
    QByteArray staged_list;
    int modified = 0, staged = 0;
    for (int i = 0; i < tracked.size() && (modified < kModified || staged < kStaged); i += stride) {
        const fs::path file = repo_path / tracked[i].toStdString();
        if (tracked[i].isEmpty() || !fs::is_regular_file(fs::symlink_status(file))) continue;
        append(file, "\n/* changed by the benchmark */\n");
        if (modified < kModified) {
            ++modified;
        } else {
            staged_list += tracked[i] + '\0';
            ++staged;
        }
    }
    run(repo, "git", {"add", "--pathspec-from-file=-", "--pathspec-file-nul"}, staged_list, &ok);
    fs::create_directories(repo_path / "bench new files");
    for (int i = 0; i < kNew; ++i) {
        std::ofstream(repo_path / "bench new files" / ("new file " + std::to_string(i) + ".txt")) << "new " << i << "\n";
    }
    if (!ok || modified != kModified || staged != kStaged) {
        std::fprintf(stderr, "source_control_bench: made %d modified and %d staged files\n", modified, staged);
        return 1;
    }

    // git by itself, run just before each refresh below so that both meet
    // the same load of a shared machine.
    std::vector<double> git_ms, provider_ms, convert_ms;
    const auto time_git = [&] {
        bench::Stopwatch clock;
        run(repo, "git", {"status", "--porcelain=v2", "-z", "--untracked-files=all"});
        run(repo, "git", {"symbolic-ref", "--short", "HEAD"});
        return clock.ms();
    };

    editor::PluginManager plugins;
    const editor::LoadedPlugin* provider = plugins.load_one(ZUN_GIT_VCS_PLUGIN);
    if (provider == nullptr) return 1;
    // The provider's two calls by themselves, on this thread.
    const auto time_provider = [&] {
        const QByteArray folder = repo.toUtf8();
        bench::Stopwatch clock;
        EditorVcsChangeList* list = nullptr;
        if (provider->info->vcs_status(folder.constData(), &list) == EDITOR_OK) {
            bench::Stopwatch convert;
            const QVector<zun_app::ChangeItem> items = zun_app::build_change_items(list, repo);
            convert_ms.push_back(convert.ms());
            provider->info->vcs_free_status(list);
        }
        EditorBuffer branch{};
        provider->info->vcs_branch(folder.constData(), &branch);
        if (branch.free != nullptr) branch.free(&branch);
        return clock.ms();
    };
    zun_app::SourceControlPanel panel;
    panel.resize(360, 900);
    panel.show();
    zun_app::SourceControlBinding binding(
        plugins, &panel,
        zun_app::SourceControlBinding::Window{[repo] { return repo; }, [repo](const QString&) { return repo; },
                                              [] { return QStringLiteral("git"); }});

    std::vector<double> dispatch_ms, gui_cpu_ms, gaps_ms;
    bench::Frames first_frames, scroll_frames;
    for (int round = 0; round <= kRounds; ++round) {
        panel.set_empty_state("waiting");
        const double git_round = time_git();
        const double provider_round = time_provider();
        QEventLoop loop;
        bench::Stopwatch clock;
        double cpu_start = 0, dispatched_at = 0, worst_gap = 0, last_tick = 0;
        bool dispatched = false;
        const auto on_request = QObject::connect(&binding, &zun_app::SourceControlBinding::requestSourceControlRefresh,
                                                 [&] {
                                                     dispatched = true;
                                                     dispatched_at = clock.ms();
                                                     last_tick = dispatched_at;
                                                     cpu_start = bench::thread_cpu_ms();
                                                 });
        double filled_at = 0, cpu_end = 0;
        const auto on_filled = QObject::connect(panel.model(), &QAbstractItemModel::modelReset, [&] {
            if (panel.model()->rowCount() < kModified + kStaged + kNew) return;
            filled_at = clock.ms();
            cpu_end = bench::thread_cpu_ms();
            loop.quit();
        });
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!dispatched) return;
            const double now = clock.ms();
            worst_gap = std::max(worst_gap, now - last_tick);
            last_tick = now;
        });
        probe.start(kProbeMs);
        binding.refresh_source_control();
        loop.exec();
        probe.stop();
        QObject::disconnect(on_request);
        QObject::disconnect(on_filled);

        QListView* list = panel.list_view();
        list->scrollToTop();
        bench::Stopwatch paint;
        double paint_cpu = bench::thread_cpu_ms();
        list->viewport()->repaint();
        const double first_wall = paint.ms(), first_cpu = bench::thread_cpu_ms() - paint_cpu;
        if (round == 0) continue;  // the warm-up round
        git_ms.push_back(git_round);
        provider_ms.push_back(provider_round);
        dispatch_ms.push_back(filled_at - dispatched_at);
        gui_cpu_ms.push_back(cpu_end - cpu_start);
        gaps_ms.push_back(worst_gap);
        first_frames.add(first_wall, first_cpu);
        if (round != 1) continue;
        QScrollBar* bar = list->verticalScrollBar();
        for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
            bar->setValue(bar->value() + bar->pageStep());
            bench::Stopwatch frame;
            const double cpu = bench::thread_cpu_ms();
            list->viewport()->repaint();
            scroll_frames.add(frame.ms(), bench::thread_cpu_ms() - cpu);
        }
    }

    const double git = bench::median(git_ms);
    const double dispatch = bench::median(dispatch_ms);
    bench::figure("scm_git_status_and_branch_ms", git, "ms");
    bench::figure("scm_provider_status_and_branch_ms", bench::median(provider_ms), "ms");
    bench::figure("scm_build_change_items_ms", bench::median(convert_ms), "ms");
    bench::figure("scm_dispatch_to_filled_panel_ms", dispatch, "ms");
    bench::figure("scm_dispatch_over_git_ratio", git > 0 ? dispatch / git : 0, "x");
    bench::figure("scm_gui_thread_cpu_ms", bench::median(gui_cpu_ms), "ms");
    bench::figure("scm_probe_worst_gap_ms", *std::max_element(gaps_ms.begin(), gaps_ms.end()), "ms");
    first_frames.print("scm_list_first_frame");
    scroll_frames.print("scm_list_scroll_frame");
    if (scroll_frames.wall.size() > 1) {
        bench::figure("scm_list_scroll_frame_wall_p99_ms", bench::Frames::percentile(scroll_frames.wall, 0.99), "ms");
    }
    return 0;
}
