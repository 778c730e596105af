// The settings screen in a main window with ten text tabs open, on a
// virtual X server of its own (offscreen when Xvfb is not installed):
// - a new screen built and shown until its first page is painted (≤ 150 ms),
//   and each category switch until the new page is painted (≤ 150 ms);
// - every change through a row of the Appearance and Fonts pages, from the
//   control's signal until the store's listeners returned (≤ 16 ms), the
//   editor font size reaching all ten tabs included;
// - a theme-triggered rebuild of the largest page until it is painted
//   (≤ 150 ms), with the number of frames that painted the new page (1;
//   Qt may hand the page more than one paint event within that frame, and
//   the Fonts page's rich-text preview repaints itself alone once more).
// Links: zun_app_shell
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/help/settings_screen/settings_view.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/picker_control.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/swatch_row.h"
#include "app/shell/side_panel/side_panel.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "bench_support.h"
#include "qt_bench_app.h"
#include "qt_bench_events.h"
#include "virtual_screen.h"

namespace {

using zun_app::SettingsView;

constexpr int kTabs = 10;
constexpr double kWaitMs = 30000;

QWidget* page_of(SettingsView& view) { return view.findChild<QScrollArea*>(QStringLiteral("settingsScroll"))->widget(); }

// Counts the paints of the page `view` shows at the time of each paint.
class PagePaints : public QObject {
public:
    explicit PagePaints(SettingsView& view) : view_(view) { qApp->installEventFilter(this); }
    ~PagePaints() override { qApp->removeEventFilter(this); }
    int paints = 0;
    // Syncs of the window (frames) in which the page was painted.
    int frames = 0;
    QWidget* painted = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched == view_.window()) {
            ++sync_;
        } else if (event->type() == QEvent::Paint && watched == page_of(view_)) {
            ++paints;
            if (counted_sync_ != sync_) ++frames;
            counted_sync_ = sync_;
            painted = static_cast<QWidget*>(watched);
        }
        return false;
    }

private:
    SettingsView& view_;
    int sync_ = 0;
    int counted_sync_ = -1;
};

// Runs `change` and the event loop until a page other than the one before
// is painted; the milliseconds taken.
double until_new_page_painted(SettingsView& view, const std::function<void()>& change) {
    PagePaints paints(view);
    QWidget* before = page_of(view);
    bench::Stopwatch clock;
    change();
    bench::pump_until([&] { return paints.painted != nullptr && paints.painted != before; }, kWaitMs);
    return clock.ms();
}

void print_worst(const char* name, const std::vector<double>& samples) {
    bench::figure(name, samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()), "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::VirtualScreen screen;
    screen.use_for_qt("settings_screen_bench");
    QTemporaryDir data_home(QString::fromStdString((bench::data_dir() / "settings-screen-data-XXXXXX").string()));
    QTemporaryDir files(QString::fromStdString((bench::data_dir() / "settings-screen-files-XXXXXX").string()));
    if (!data_home.isValid() || !files.isValid()) return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home.path()));
    bench::QtBenchApp app(argc, argv);
    QDir::setCurrent(files.path());
    zun_app::ThemeManager::instance().initFromSettings();

    zun_app::MainWindow window;
    window.resize(bench::kScreenWidth, bench::kScreenHeight);
    window.show();
    for (int i = 0; i < kTabs; ++i) {
        const QString path = files.filePath(QStringLiteral("tab-%1.txt").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        for (int line = 0; line < 2000; ++line)
            file.write(QStringLiteral("строка %1 — line · 行 🙂 \r\n").arg(line).toUtf8());
        file.close();
        window.open_ways().open_path(path);
    }
    bench::pump_until([&] { return window.tabs()->count() >= kTabs; }, kWaitMs);
    bench::figure("settings_tabs_open", window.tabs()->count(), "tabs");
    bench::pump_until([] { return false; }, 200);

    // A new screen in the window's stack, built and shown until painted.
    QStackedWidget* stack = window.side_panel().main_stack();
    SettingsView* view = nullptr;
    {
        bench::Stopwatch clock;
        view = new SettingsView(stack);
        PagePaints paints(*view);
        stack->addWidget(view);
        stack->setCurrentWidget(view);
        bench::pump_until([&] { return paints.paints > 0; }, kWaitMs);
        bench::figure("settings_built_until_first_page_painted_ms", clock.ms(), "ms");
    }
    std::vector<double> switches;
    for (const char* id : {"fonts", "editor", "indent", "files", "search", "reading", "appearance", "fonts",
                           "appearance"})
        switches.push_back(until_new_page_painted(*view, [&] { view->show_category(QLatin1String(id)); }));
    print_worst("settings_category_switch_worst_ms", switches);
    bench::figure("settings_category_switch_median_ms", bench::median(switches), "ms");

    // Rows: each change from the control's signal to the listeners' return.
    std::vector<double> rows;
    double editor_size_ms = 0;
    const auto time_row = [&](const std::function<void()>& change) {
        bench::Stopwatch clock;
        change();
        rows.push_back(clock.ms());
        return rows.back();
    };
    {
        QWidget* page = page_of(*view);
        const QList<zun_app::Segmented*> segments = page->findChildren<zun_app::Segmented*>();
        auto* language = page->findChild<zun_app::Segmented*>(QStringLiteral("uiLanguageSeg"));
        auto* swatches = page->findChild<zun_app::SwatchRow*>();
        for (int i : {1, 2, 0}) time_row([&] { emit language->changed(i); });
        for (int i : {1, 0}) time_row([&] { emit segments.at(2)->changed(i); });
        for (int i : {3, 0}) time_row([&] { emit swatches->changed(i); });
    }
    view->show_category(QStringLiteral("fonts"));
    {
        QWidget* page = page_of(*view);
        const QList<zun_app::Stepper*> steppers = page->findChildren<zun_app::Stepper*>();
        const QList<zun_app::Picker*> pickers = page->findChildren<zun_app::Picker*>();
        for (int size : {14, 12, 16, 11})
            editor_size_ms = std::max(editor_size_ms, time_row([&] { emit steppers.at(0)->changed(size); }));
        for (const char* height : {"1.8", "1.2", "1.5"})
            time_row([&] { emit pickers.at(1)->changed(QLatin1String(height)); });
        for (const QString& family : {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Menlo, Consolas, monospace")})
            time_row([&] { emit pickers.at(0)->changed(family); });
        for (int i : {2, 3}) {
            const QString family = pickers.at(i)->items().value(1, QStringLiteral("system-ui"));
            time_row([&] { emit pickers.at(i)->changed(family); });
            time_row([&] { emit pickers.at(i)->changed(QStringLiteral("system-ui")); });
        }
        for (int i : {1, 2})
            for (int size : {15, 13}) time_row([&] { emit steppers.at(i)->changed(size); });
    }
    print_worst("settings_row_change_worst_ms", rows);
    // The store's own share: a write that no listener follows (the store
    // writes its file through at once).
    std::vector<double> alone;
    for (int i = 0; i < 10; ++i) {
        bench::Stopwatch clock;
        zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/bench/unheard"), i);
        alone.push_back(clock.ms());
    }
    bench::figure("settings_store_write_without_listeners_median_ms", bench::median(alone), "ms");
    bench::figure("settings_row_change_median_ms", bench::median(rows), "ms");
    bench::figure("settings_editor_size_to_ten_tabs_worst_ms", editor_size_ms, "ms");

    // The largest page, rebuilt for a change of the themes list and for a
    // change of scheme (which also restyles the whole window).
    int largest_widgets = 0;
    QString largest;
    for (const char* id : {"appearance", "fonts"}) {
        view->show_category(QLatin1String(id));
        const int widgets = static_cast<int>(page_of(*view)->findChildren<QWidget*>().size());
        if (widgets > largest_widgets) {
            largest_widgets = widgets;
            largest = QLatin1String(id);
        }
    }
    view->show_category(largest);
    bench::pump_until([] { return false; }, 100);
    std::vector<double> rebuilds;
    int most_paints = 0;
    int most_frames = 0;
    for (int round = 0; round < 4; ++round) {
        PagePaints paints(*view);
        rebuilds.push_back(until_new_page_painted(*view, [] { emit zun_app::ThemeManager::instance().themesChanged(); }));
        bench::pump_until([] { return false; }, 100);
        most_paints = std::max(most_paints, paints.paints);
        most_frames = std::max(most_frames, paints.frames);
    }
    print_worst("settings_theme_rebuild_largest_page_worst_ms", rebuilds);
    bench::figure("settings_theme_rebuild_frames_painting_new_page", most_frames, "frames");
    bench::figure("settings_theme_rebuild_paint_events_of_new_page", most_paints, "paints");
    std::vector<double> scheme_changes;
    for (const char* scheme : {"light", "dark", "light", "dark"})
        scheme_changes.push_back(until_new_page_painted(
            *view, [&] { zun_app::ThemeManager::instance().setScheme(QLatin1String(scheme)); }));
    print_worst("settings_scheme_change_with_window_restyle_worst_ms", scheme_changes);
    bench::figure("settings_largest_page_widgets", largest_widgets, "widgets");
    return 0;
}
