// Figures of the recovery keeper on the offscreen platform.
//
// - One edit of 1 B, 1 KiB and 1 MiB (median of five) in the middle of a generated document
//   of 1 GiB - 1 byte (the largest that keeps crash recovery) and of 1 MiB:
//   the GUI thread's time for the capture and the queueing, the writer
//   thread's time for the record (with fsync), and the record's size. Both
//   follow the edit, not the document.
// - Continuous typing, one edit every 20 ms for 12 s: how far the record on
//   disk lags behind, sampled at random moments (the age of the oldest edit
//   the record does not hold yet).
// - A record of 64 MiB: the longest gap a 10 ms timer on the GUI thread sees
//   while the writer writes it.
//
// Inputs are generated in a temporary folder that is removed at the end.
// Links: zun_app_sessions
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/text_view/editing/edit_controller.h"
#include "bench_support.h"
#include "editor/patch/text_patch.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/recovery/recovery_record.h"
#include "qt_bench_app.h"

namespace {

using zun_app::EditorWidget;
using zun_app::RecoveryKeeper;

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = kKiB * 1024;
constexpr uint64_t kGiB = kMiB * 1024;

std::unique_ptr<EditorWidget> loaded(editor::PluginManager& plugins, const std::filesystem::path& path) {
    auto tab = std::make_unique<EditorWidget>(plugins, nullptr);
    tab->resize(1000, 800);
    if (tab->load_file(path, std::nullopt) != EditorWidget::kLoaded) return nullptr;
    tab->wait_for_recovery_base(600000);
    return tab;
}

RecoveryKeeper make_keeper() {
    return RecoveryKeeper([](const zun_app::DocumentTab*) { return QString(); }, [](const QString&) { return true; });
}

struct EditFigures {
    double gui_ms = 0;
    double writer_ms = 0;
    double record_bytes = 0;
};

EditFigures one_edit(EditorWidget& tab, RecoveryKeeper& keeper, uint64_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += "правка edit ✓ ";
    bytes.resize(size);
    const uint64_t at = tab.document()->table.size() / 2 / 81 * 81;  // a line start
    tab.document()->insert(at, bytes, 0);
    EditFigures f;
    bench::Stopwatch gui;
    keeper.on_pause(&tab);
    f.gui_ms = gui.ms();
    bench::Stopwatch writer;
    keeper.wait_for_writes();
    f.writer_ms = writer.ms();
    f.record_bytes = double(QFileInfo(keeper.file_of(&tab)).size());
    tab.document()->erase(at, size, 0);
    return f;
}

void edit_figures(editor::PluginManager& plugins, const char* label, uint64_t document_size,
                  std::vector<EditFigures>& out) {
    const std::filesystem::path path =
        bench::generated_lines(std::string("recovery_") + label + ".txt", document_size, 81);
    auto tab = path.empty() ? nullptr : loaded(plugins, path);
    if (!tab || !tab->can_recover()) {
        std::fprintf(stderr, "cannot load %s for recovery\n", label);
        std::exit(1);
    }
    RecoveryKeeper keeper = make_keeper();
    keeper.watch(tab.get());
    one_edit(*tab, keeper, 1);  // warm the folder and the writer thread
    for (const auto& [size, name] : {std::pair{uint64_t{1}, "1b"}, std::pair{kKiB, "1k"}, std::pair{kMiB, "1m"}}) {
        // The median of five runs of each.
        std::vector<EditFigures> runs;
        for (int i = 0; i < 5; ++i) runs.push_back(one_edit(*tab, keeper, size));
        const auto median = [&runs](double EditFigures::*field) {
            std::vector<double> values;
            for (const EditFigures& run : runs) values.push_back(run.*field);
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        EditFigures f;
        f.gui_ms = median(&EditFigures::gui_ms);
        f.writer_ms = median(&EditFigures::writer_ms);
        f.record_bytes = median(&EditFigures::record_bytes);
        const std::string base = std::string("edit_") + name + "_in_" + label;
        bench::figure((base + "_capture_gui_ms").c_str(), f.gui_ms, "ms");
        bench::figure((base + "_write_fsync_ms").c_str(), f.writer_ms, "ms");
        bench::figure((base + "_record_bytes").c_str(), f.record_bytes, "bytes");
        out.push_back(f);
    }
    keeper.release(tab.get(), RecoveryKeeper::Release::Delete);
    keeper.wait_for_writes();
    std::filesystem::remove(path);
}

// The highest "«N»" mark in a record's patch; 0 when none or no record.
int newest_mark_on_disk(const QString& file) {
    if (file.isEmpty()) return 0;
    const editor::recovery::ReadResult read = editor::recovery::read(QFile::encodeName(file).toStdString());
    if (read.status != editor::recovery::kReadOk) return 0;
    const auto hunks = editor::patch::decode(read.record.payload);
    if (!hunks) return 0;
    int best = 0;
    for (const editor::patch::Hunk& hunk : *hunks) {
        const std::string& s = hunk.inserted;
        for (size_t at = s.find("«"); at != std::string::npos; at = s.find("«", at + 1)) {
            best = std::max(best, std::atoi(s.c_str() + at + std::string("«").size()));
        }
    }
    return best;
}

void typing_figures(editor::PluginManager& plugins) {
    const std::filesystem::path path = bench::generated_lines("recovery_typing_1m.txt", kMiB, 81);
    auto tab = loaded(plugins, path);
    if (!tab) std::exit(1);
    RecoveryKeeper keeper = make_keeper();
    keeper.watch(tab.get());

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> made;  // made[n - 1]: when mark n was typed
    QTimer typist;
    typist.setTimerType(Qt::PreciseTimer);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        made.push_back(clock.elapsed());
        tab->edit_controller()->type_text(QStringLiteral("«%1»").arg(made.size()));
    });
    typist.start(20);

    std::vector<double> lags;
    QEventLoop loop;
    std::function<void()> sample = [&] {
        if (clock.elapsed() >= 12000) {
            loop.quit();
            return;
        }
        if (clock.elapsed() >= 2000) {  // past the first record
            const size_t on_disk = size_t(newest_mark_on_disk(keeper.file_of(tab.get())));
            const qint64 now = clock.elapsed();
            lags.push_back(on_disk < made.size() ? double(now - made[on_disk]) : 0.0);
        }
        QTimer::singleShot(int(QRandomGenerator::global()->bounded(30, 270)), sample);
    };
    QTimer::singleShot(50, sample);
    loop.exec();
    typist.stop();
    double sum = 0;
    for (double lag : lags) sum += lag;
    std::sort(lags.begin(), lags.end());
    bench::figure("typing_every_20ms_disk_lag_mean_ms", lags.empty() ? 0 : sum / double(lags.size()), "ms");
    bench::figure("typing_every_20ms_disk_lag_p95_ms", lags.empty() ? 0 : lags[lags.size() * 95 / 100], "ms");
    bench::figure("typing_every_20ms_disk_lag_max_ms", lags.empty() ? 0 : lags.back(), "ms");
    bench::figure("typing_every_20ms_samples", double(lags.size()), "samples");
    keeper.release(tab.get(), RecoveryKeeper::Release::Delete);
    keeper.wait_for_writes();
    std::filesystem::remove(path);
}

void big_record_figures(editor::PluginManager& plugins) {
    EditorWidget tab(plugins, nullptr);
    tab.start_new_document(editor::encoding::TextEncoding::Utf8);
    std::string text;
    const std::string line = "Untitled notes — заметки, 笔记, 🙂 and a long line of words\n";
    while (text.size() + line.size() < 64 * kMiB - kKiB) text += line;
    tab.document()->insert(0, text, 0);
    text.clear();
    RecoveryKeeper keeper = make_keeper();
    keeper.watch(&tab);

    bench::Stopwatch capture;
    keeper.on_pause(&tab);
    bench::figure("record_64m_capture_gui_ms", capture.ms(), "ms");
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
        if (!keeper.file_of(&tab).isEmpty()) loop.quit();
    });
    probe.start(10);
    loop.exec();
    bench::figure("record_64m_write_ms", double(clock.elapsed()), "ms");
    bench::figure("record_64m_gui_probe_worst_gap_ms", double(worst), "ms");
    bench::figure("record_64m_bytes", double(QFileInfo(keeper.file_of(&tab)).size()), "bytes");
    keeper.release(&tab, RecoveryKeeper::Release::Delete);
    keeper.wait_for_writes();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir work(QString::fromStdString((std::filesystem::temp_directory_path() / "zun-recovery-bench-XXXXXX").string()));
    if (!work.isValid()) return 1;
    qputenv("ZUN_BENCH_DIR", QFile::encodeName(work.path() + QStringLiteral("/inputs")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.path() + QStringLiteral("/data")));
    bench::QtBenchApp app(argc, argv);
    editor::PluginManager plugins;

    std::vector<EditFigures> big;
    std::vector<EditFigures> small;
    edit_figures(plugins, "1g_minus_1", kGiB - 1, big);
    edit_figures(plugins, "1m", kMiB, small);
    const char* names[] = {"1b", "1k", "1m"};
    for (size_t i = 0; i < big.size() && i < small.size(); ++i) {
        bench::figure((std::string("edit_") + names[i] + "_capture_ratio_1g_to_1m").c_str(),
                      small[i].gui_ms > 0 ? big[i].gui_ms / small[i].gui_ms : 0, "x");
    }
    typing_figures(plugins);
    big_record_figures(plugins);
    return 0;
}
