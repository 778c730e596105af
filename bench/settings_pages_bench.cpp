// Links: zun_app_settings_screen zun_app_help zun_app_projects
// The Editor, Indentation, Files, Search, Reading and Updates pages of the
// settings screen, on a virtual X server of its own (offscreen when Xvfb is
// not installed), with a folder of 10,000 stored file tables whose size the
// Search page adds up:
// - each page built and shown until it is painted (≤ 150 ms), worst of
//   five openings per page;
// - every change through every toggle, choice, stepper and picker of those
//   pages, from the control's signal until the store's listeners returned
//   (≤ 16 ms), worst and median per page;
// - registering the eight file types in a data folder of this run
//   (≤ 300 ms), the desktop's two cache tools included, with their share
//   (the tools run alone on the same folders) printed.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/help/file_associations/file_assoc.h"
#include "app/help/file_associations/supported_file_types.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/projects/services/file_table_service.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/picker_control.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/toggle_switch.h"
#include "bench_support.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"
#include "virtual_screen.h"

namespace {

using zun_app::SettingsView;

constexpr double kWaitMs = 30000;
const char* const kPages[] = {"editor", "indent", "files", "search", "reading", "updates"};

QWidget* page_of(SettingsView& view) { return view.findChild<QScrollArea*>(QStringLiteral("settingsScroll"))->widget(); }

// Notes the first paint of a page other than `before`.
class NewPagePaint : public QObject {
public:
    NewPagePaint(SettingsView& view, QWidget* before) : view_(view), before_(before) { qApp->installEventFilter(this); }
    ~NewPagePaint() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched != before_ && watched == page_of(view_)) painted = true;
        return false;
    }

private:
    SettingsView& view_;
    QWidget* before_;
};

// Opens `id` from another page and runs the loop until its page is painted.
double open_page(SettingsView& view, const QString& id) {
    view.show_category(id == QLatin1String("editor") ? QStringLiteral("indent") : QStringLiteral("editor"));
    bench::pump_until([] { return false; }, 30);
    NewPagePaint paint(view, page_of(view));
    const bench::Stopwatch clock;
    view.show_category(id);
    if (view.current_category() != id) return -1;  // no such page in this build
    bench::pump_until([&] { return paint.painted; }, kWaitMs);
    return clock.ms();
}

// Every change the page's controls can make and undo, each timed from the
// control's signal until the listeners returned.
std::vector<double> time_changes(QWidget* page) {
    std::vector<double> times;
    const auto timed = [&](const std::function<void()>& change) {
        const bench::Stopwatch clock;
        change();
        times.push_back(clock.ms());
    };
    for (zun_app::ToggleSwitch* toggle : page->findChildren<zun_app::ToggleSwitch*>()) {
        for (int i = 0; i < 2; ++i) timed([&] { toggle->click(); });
    }
    for (zun_app::Segmented* choice : page->findChildren<zun_app::Segmented*>()) {
        const int was = choice->index();
        for (int i = 0; i < int(choice->options().size()); ++i) {
            if (i != was) timed([&] { emit choice->changed(i); });
        }
        timed([&] { emit choice->changed(was); });
    }
    for (zun_app::Stepper* stepper : page->findChildren<zun_app::Stepper*>()) {
        const int was = stepper->value();
        const int other = was + stepper->step() <= stepper->maximum() ? was + stepper->step() : was - stepper->step();
        timed([&] { emit stepper->changed(other); });
        timed([&] { emit stepper->changed(was); });
    }
    for (zun_app::Picker* picker : page->findChildren<zun_app::Picker*>()) {
        const QStringList items = picker->items();
        for (int i = 1; i < std::min<int>(int(items.size()), 4); ++i) timed([&] { emit picker->changed(items.at(i)); });
        if (!items.isEmpty()) timed([&] { emit picker->changed(items.first()); });
    }
    return times;
}

// 10,000 stored tables of a few KiB each (sparse), as free tables.
bool fill_free_tables() {
    const QString dir = zun_app::FileTableService::free_tables_dir();
    if (!QDir().mkpath(dir)) return false;
    for (int i = 0; i < 10'000; ++i) {
        const QByteArray path = QFile::encodeName(dir + QStringLiteral("/root-%1.zunftab").arg(i, 5, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool sized = ::ftruncate(fd, 1024 + (i % 97) * 61) == 0;
        ::close(fd);
        if (!sized) return false;
    }
    return true;
}

double run_tool(const char* tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
    if (program.isEmpty()) return 0;
    const bench::Stopwatch clock;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {folder});
    process.waitForFinished(30000);
    return clock.ms();
}

void register_figures() {
    QList<QString> extensions;
    for (const zun_app::SupportedFileType& type : zun_app::supported_file_types()) extensions.append(type.extension);
    bench::figure("file_types_registered", double(extensions.size()), "types");
    std::vector<double> registers, tools;
    const QString data = zun_app::file_assoc::user_data_dir();
    for (int round = 0; round < 5; ++round) {
        QString error;
        zun_app::file_assoc::unregister_types(extensions, &error);
        const bench::Stopwatch clock;
        if (!zun_app::file_assoc::register_types(extensions, &error)) {
            std::fprintf(stderr, "settings_pages_bench: register failed: %s\n", qPrintable(error));
            return;
        }
        registers.push_back(clock.ms());
        tools.push_back(run_tool("update-mime-database", data + QStringLiteral("/mime")) +
                        run_tool("update-desktop-database", data + QStringLiteral("/applications")));
    }
    const double median = bench::median(registers);
    bench::figure("file_types_register_median_ms", median, "ms");
    bench::figure("file_types_register_worst_ms", *std::max_element(registers.begin(), registers.end()), "ms");
    bench::figure("file_types_register_target_ms", 300, "ms");
    bench::figure("file_types_register_cache_tools_ms", bench::median(tools), "ms");
    bench::figure("file_types_register_cache_tools_share", median > 0 ? bench::median(tools) / median : 0, "x");
}

}  // namespace

int main(int argc, char** argv) {
    bench::VirtualScreen screen;
    screen.use_for_qt("settings_pages_bench");
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "settings-pages-data-XXXXXX").string()));
    if (!data_home.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    zun_app::ThemeManager::instance().initFromSettings();
    if (!fill_free_tables()) {
        std::fprintf(stderr, "settings_pages_bench: the free tables could not be written\n");
        return 1;
    }

    // The Updates page shows only with a feed; this one never answers.
    QSettings().setValue(QStringLiteral("updates/feedUrl"), QStringLiteral("https://updates.invalid/zun/feed.json"));
    SettingsView view;
    view.resize(bench::kScreenWidth, bench::kScreenHeight);
    view.show();
    bench::pump_until([&] { return view.isVisible(); }, kWaitMs);
    bench::pump_until([] { return false; }, 200);

    std::vector<double> all_changes;
    for (const char* id : kPages) {
        const QString page = QLatin1String(id);
        std::vector<double> opens;
        for (int round = 0; round < 6 && (opens.empty() || opens.back() >= 0); ++round) {
            opens.push_back(open_page(view, page));
        }
        if (opens.back() < 0) {
            std::fprintf(stderr, "settings_pages_bench: no %s page here\n", id);
            continue;
        }
        opens.erase(opens.begin());
        const std::string base = std::string("settings_page_") + id;
        bench::figure((base + "_shown_worst_ms").c_str(), *std::max_element(opens.begin(), opens.end()), "ms");
        bench::figure((base + "_shown_median_ms").c_str(), bench::median(opens), "ms");
        const std::vector<double> changes = time_changes(page_of(view));
        all_changes.insert(all_changes.end(), changes.begin(), changes.end());
        bench::figure((base + "_changes").c_str(), double(changes.size()), "changes");
        if (changes.empty()) continue;
        bench::figure((base + "_change_worst_ms").c_str(), *std::max_element(changes.begin(), changes.end()), "ms");
        bench::figure((base + "_change_median_ms").c_str(), bench::median(changes), "ms");
        bench::pump_until([] { return false; }, 50);
    }
    bench::figure("settings_page_shown_target_ms", 150, "ms");
    if (!all_changes.empty()) {
        bench::figure("settings_pages_change_worst_ms", *std::max_element(all_changes.begin(), all_changes.end()), "ms");
        bench::figure("settings_pages_change_p95_ms", bench::p95(all_changes), "ms");
    }
    bench::figure("settings_pages_change_target_ms", 16, "ms");

    register_figures();
    return 0;
}
