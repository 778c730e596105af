// Quitting with 20 dirty 1 MiB text tabs: how long the window takes to find
// the tabs whose edits no recovery record holds (writing the records of the
// others), once with every base fingerprint ready and once with all of them
// still being computed, when the wait for them is shared by all the tabs.
// Links: zun_app_shell
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/text_view/editing/edit_controller.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

using zun_app::EditorWidget;
using zun_app::MainWindow;

constexpr int kTabs = 20;
constexpr uint64_t kFileBytes = uint64_t{1} << 20;

// One MiB of mixed-script lines.
std::string one_mib() {
    const std::string line = "Строка текста — שלום עולם — 漢字かな — plain ASCII words 😀\n";
    std::string text;
    while (text.size() + line.size() <= kFileBytes) text += line;
    text.append(kFileBytes - text.size(), 'x');
    return text;
}

// Opens the files in a new window and makes each tab dirty; with `pending`
// every base fingerprint is still being computed (until `release` is set).
std::unique_ptr<MainWindow> dirty_window(const QString& folder, bool pending, std::atomic<bool>& release) {
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    for (int i = 0; i < kTabs; ++i) {
        window->open_ways().open_path(folder + QStringLiteral("/file-%1.txt").arg(i));
        EditorWidget* editor = window->tab_host().current_editor();
        if (editor == nullptr) return nullptr;
        if (pending) {
            editor->set_fingerprint_job([&release](const std::filesystem::path&) {
                while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return std::optional<editor::recovery::Fingerprint>{};
            });
            editor->capture_base_fingerprint();
        } else {
            editor->wait_for_recovery_base(60000);
        }
        editor->edit_controller()->type_text(QStringLiteral("edit "));
    }
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "quit-data-XXXXXX").string()));
    QTemporaryDir files(QString::fromStdString((bench::data_dir() / "quit-files-XXXXXX").string()));
    if (!data_home.isValid() || !files.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    QDir::setCurrent(files.path());

    const std::string text = one_mib();
    for (int i = 0; i < kTabs; ++i) {
        QFile file(files.filePath(QStringLiteral("file-%1.txt").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return 1;
    }

    for (const bool pending : {false, true}) {
        std::atomic<bool> release{false};
        std::unique_ptr<MainWindow> window = dirty_window(files.path(), pending, release);
        if (window == nullptr) return 1;
        bench::Stopwatch clock;
        const int asked = int(window->close_road().unprotected(window->close_road().dirty_tabs()).size());
        const double ms = clock.ms();
        release = true;
        bench::figure(pending ? "unprotected_20x1mib_pending_ms" : "unprotected_20x1mib_ready_ms", ms, "ms");
        bench::figure(pending ? "unprotected_20x1mib_pending_asked" : "unprotected_20x1mib_ready_asked", asked, "tabs");
    }
    return 0;
}
