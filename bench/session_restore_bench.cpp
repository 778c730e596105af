// Session figures on the offscreen platform: restoring 50 small recorded
// text tabs (the whole pass with its journal syncs, the time until the
// active tab is current and painted, the largest gap a 10 ms GUI probe sees,
// and the GUI thread's processor time per tab); restoring one untitled tab from a record of 10 MiB of changes (its
// largest probe gap); and writing a project record of 500 tabs.
// Links: zun_app_shell
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/sessions/session/record_cache.h"
#include "app/sessions/session/session_records.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "bench_support.h"
#include "editor/patch/text_patch.h"
#include "editor/recovery/recovery_record.h"
#include "qt_bench_app.h"

namespace {

using zun_app::MainWindow;
namespace session = zun_app::session;

constexpr int kTabs = 50;
constexpr int kActive = 24;
constexpr int kProjectTabs = 500;
constexpr int kSaveRuns = 21;
constexpr size_t kChangeBytes = size_t{10} << 20;

QString path_of(QWidget* widget) {
    auto* tab = qobject_cast<zun_app::DocumentTab*>(widget);
    return tab == nullptr || tab->path_empty() ? QString() : QFile::decodeName(tab->current_path().c_str());
}

std::unique_ptr<MainWindow> shown_owner() {
    zun_app::SessionRecorder::release_session_claim_for_tests();
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->session_recorder().set_session_owner();
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void restore_small_tabs(const QString& folder) {
    session::SessionState state;
    for (int i = 0; i < kTabs; ++i) {
        const QString path = folder + QStringLiteral("/file %1 файл.txt").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        for (int line = 0; line < 40; ++line)
            file.write(QStringLiteral("строка %1 of file %2, مرحبا 🙂\n").arg(line).arg(i).toUtf8());
        state.tabs.append({path, {}, false, {}, {}});
    }
    state.active_index = kActive;
    session::save(state);
    const QString active = state.tabs[kActive].path;

    auto window = shown_owner();
    bool finished = false;
    QObject::connect(&window->session_restorer(), &zun_app::SessionRestorer::sessionRestoreFinished, [&finished] { finished = true; });
    double active_ms = -1;
    bench::Stopwatch clock;
    QObject::connect(window->tabs(), &QTabWidget::currentChanged, [&] {
        if (active_ms >= 0 || path_of(window->tabs()->currentWidget()) != active) return;
        window->tabs()->currentWidget()->repaint();
        active_ms = clock.ms();
    });
    bench::GapProbe probe;
    clock.restart();
    const double cpu_before = bench::thread_cpu_ms();
    window->session_restorer().restore_session_tabs();
    bench::pump_until([&finished] { return finished; }, 60000);
    const double gui_cpu = bench::thread_cpu_ms() - cpu_before;
    bench::figure("restore_50_tabs_total_ms", clock.ms(), "ms");
    bench::figure("restore_50_tabs_gui_cpu_per_tab_ms", gui_cpu / kTabs, "ms");
    bench::figure("restore_50_tabs_active_shown_ms", active_ms, "ms");
    bench::figure("restore_50_tabs_largest_gui_gap_ms", probe.largest(), "ms");
    bench::figure("restore_50_tabs_opened", window->tabs()->count(), "tabs");
}

void restore_large_record() {
    std::string text;
    text.reserve(kChangeBytes + 100);
    for (int line = 0; text.size() < kChangeBytes; ++line)
        text += "unsaved line " + std::to_string(line) + " of a long recovery — 日本語 🙂\n";
    editor::recovery::Record record;
    record.kind = "text";
    record.title = "Large";
    record.encoding = "utf-8";
    const auto hunks = editor::patch::diff({}, text, 64);
    record.payload = editor::patch::encode(hunks);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = zun_app::recovery_store::app_dir();
    editor::recovery::prepare_folder(QFile::encodeName(folder).toStdString());
    const QString file = zun_app::recovery_store::file_for(folder, id);
    editor::recovery::write(QFile::encodeName(file).toStdString(), record);
    session::SessionState state;
    state.tabs.append({{}, {}, false, id, QStringLiteral("Large")});
    state.active_index = 0;
    session::save(state);

    auto window = shown_owner();
    bool finished = false;
    QObject::connect(&window->session_restorer(), &zun_app::SessionRestorer::sessionRestoreFinished, [&finished] { finished = true; });
    bench::GapProbe probe;
    bench::Stopwatch clock;
    window->session_restorer().restore_session_tabs();
    bench::pump_until([&finished] { return finished; }, 120000);
    if (QWidget* tab = window->tabs()->currentWidget()) tab->repaint();
    bench::figure("restore_10mib_record_total_ms", clock.ms(), "ms");
    bench::figure("restore_10mib_record_largest_gui_gap_ms", probe.largest(), "ms");
    auto* editor = qobject_cast<zun_app::EditorWidget*>(window->tabs()->currentWidget());
    bench::figure("restore_10mib_record_restored_bytes",
                  editor == nullptr ? 0.0 : static_cast<double>(editor->document()->table.size()), "bytes");
}

void save_project_record(const QString& folder) {
    const QString project = folder + QStringLiteral("/p");
    QDir().mkpath(project + QStringLiteral("/.zun"));
    const session::Target target{project + QStringLiteral("/.zun/.zunsession")};
    session::SessionState state;
    for (int i = 0; i < kProjectTabs; ++i) {
        session::TabRecord tab{project + QStringLiteral("/src/module %1/файл_%2.cpp").arg(i / 20).arg(i), {}, false,
                               {}, {}};
        if (i % 10 == 0) tab.recovery = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (i % 7 == 0) tab.encoding = QStringLiteral("windows-1251");
        state.tabs.append(tab);
    }
    state.active_index = 250;
    state.active_root = project + QStringLiteral("/src");
    std::vector<double> samples;
    for (int run = 0; run < kSaveRuns; ++run) {
        state.active_index = run;
        bench::Stopwatch clock;
        session::save(target, state);
        samples.push_back(clock.ms());
    }
    std::sort(samples.begin(), samples.end());
    bench::figure("save_500_tab_project_record_median_ms", samples[samples.size() / 2], "ms");
    bench::figure("save_500_tab_project_record_max_ms", samples.back(), "ms");

    session::RecordCache cache;
    cache.save(target, state);
    int writes = 0;
    for (int run = 0; run < 100; ++run) writes += cache.save(target, state) ? 1 : 0;
    bench::figure("unchanged_record_writes", writes, "writes");
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "session-data-XXXXXX").string()));
    QTemporaryDir work(QString::fromStdString((bench::data_dir() / "session-work-XXXXXX").string()));
    if (!data_home.isValid() || !work.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    QDir::setCurrent(work.path());

    // "tabs" runs the 50-tab restore alone (for a profiler).
    const bool tabs_only = argc > 1 && std::string(argv[1]) == "tabs";
    restore_small_tabs(work.path());
    if (tabs_only) return 0;
    restore_large_record();
    save_project_record(work.path());
    return 0;
}
