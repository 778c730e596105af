// Command palette figures on the offscreen platform: filter_commands over
// 1,000 menu labels for each keystroke of a typed query (the mean over the
// keystrokes of many typings), and opening the palette over a main window's
// full menu bar (collecting, listing and placing; median of 50 openings).
// Links: zun_app_shell
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/shell/palette/command_collect.h"
#include "app/shell/palette/command_palette.h"
#include "app/shell/palette/fuzzy_match.h"
#include "app/shell/window/main_window_parts.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

using bench::median;

QList<zun_app::Command> labels(int count) {
    static const char* const kMenus[] = {"File", "Edit", "View", "Selection", "Project", "Help"};
    static const char* const kWords[] = {"Open", "Save", "Close", "Find", "Replace", "Toggle", "Go to", "Select",
                                         "Expand", "Reopen", "Encoding", "Line", "Recent", "Всё", "Fold", "Palette"};
    QList<zun_app::Command> commands;
    for (int i = 0; i < count; ++i) {
        zun_app::Command command;
        command.label = QStringLiteral("%1: %2 %3 %4 Item %5")
                            .arg(QLatin1String(kMenus[i % 6]), QString::fromUtf8(kWords[i % 16]),
                                 QString::fromUtf8(kWords[(i / 16) % 16]), QString::fromUtf8(kWords[(i * 7) % 16]))
                            .arg(i);
        commands.append(command);
    }
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp app(argc, argv);
    const QList<zun_app::Command> commands = labels(1000);
    const QString typed = QStringLiteral("save as recent");
    constexpr int kTypings = 50;
    size_t kept = 0;
    bench::Stopwatch watch;
    for (int round = 0; round < kTypings; ++round) {
        for (int n = 1; n <= typed.size(); ++n) kept += zun_app::filter_commands(commands, typed.left(n)).size();
    }
    const double per_keystroke = watch.ms() / (kTypings * typed.size());
    if (kept == 0) return 1;
    bench::figure("palette_filter_1000_labels_per_keystroke", per_keystroke, "ms");

    QTemporaryDir cwd(QString::fromStdString((bench::data_dir() / "palette-cwd-XXXXXX").string()));
    if (!cwd.isValid()) return 1;
    QDir::setCurrent(cwd.path());
    auto window = std::make_unique<zun_app::MainWindow>(nullptr, zun_app::MainWindow::Folders::Empty);
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    zun_app::CommandPalette* palette = window->command_palette();
    std::vector<double> openings;
    for (int i = 0; i < 50; ++i) {
        watch.restart();
        palette->open_for(window->menuBar());
        QApplication::processEvents();
        openings.push_back(watch.ms());
        palette->dismiss();
        QApplication::processEvents();
    }
    std::printf("commands collected: %lld\n", static_cast<long long>(palette->commands().size()));
    bench::figure("palette_open_full_menu_bar", median(openings), "ms");
    window.reset();
    return 0;
}
