// GUI-thread time of editing at 1,000 carets in a 3 MiB document: one
// keystroke (typing a letter, Backspace, Enter) and undo, first through the
// edit controller alone, then with a text view bound to the document (its
// change listener, the layout manager's bookkeeping and the refresh after
// the command, the posted work run before the clock stops), with word wrap
// off and on.
// Links: zun_app_text_view
#include <QCoreApplication>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_probe.h"
#include "bench_support.h"
#include "editor/document/document.h"
#include "qt_bench_app.h"

namespace {

constexpr uint64_t kDocumentBytes = uint64_t{3} << 20;
constexpr uint64_t kCarets = 1000;
constexpr int kKeystrokes = 40;

struct Timing {
    double mean_ms = 0;
    double max_ms = 0;
};

// Runs `action` `runs` times, each followed by the posted events it left.
Timing time_runs(int runs, const std::function<void()>& action) {
    Timing t;
    double total = 0;
    for (int i = 0; i < runs; ++i) {
        bench::Stopwatch clock;
        action();
        QCoreApplication::processEvents();
        const double ms = clock.ms();
        total += ms;
        t.max_ms = std::max(t.max_ms, ms);
    }
    t.mean_ms = total / runs;
    return t;
}

void spread_carets(zun_app::CaretSet& carets, const editor::Document& doc) {
    carets.items.clear();
    const uint64_t size = doc.table.size();
    for (uint64_t i = 0; i < kCarets; ++i) carets.items.push_back(zun_app::Caret::at(i * (size / kCarets) + 7));
    carets.normalize_and_dedup();
}

void report(const std::string& name, const Timing& t) {
    bench::figure((name + "_mean").c_str(), t.mean_ms, "ms");
    bench::figure((name + "_max").c_str(), t.max_ms, "ms");
}

void run_suite(const std::string& prefix, editor::Document& doc, zun_app::CaretSet& carets,
               zun_app::EditController& controller) {
    spread_carets(carets, doc);
    report(prefix + "type_letter", time_runs(kKeystrokes, [&] { controller.type_text(QStringLiteral("a")); }));
    report(prefix + "type_space", time_runs(kKeystrokes, [&] { controller.type_text(QStringLiteral(" ")); }));
    report(prefix + "backspace", time_runs(kKeystrokes, [&] { controller.backspace(); }));
    report(prefix + "enter", time_runs(10, [&] { controller.insert_newline(); }));
    report(prefix + "undo", time_runs(10, [&] { controller.undo(); }));
    std::printf("# %s carets after the run: %zu\n", prefix.c_str(), carets.items.size());
}

// As the editor tab wires them.
void wire(zun_app::TextView& view, zun_app::EditController& controller) {
    QObject::connect(&controller, &zun_app::EditController::edited, &view, &zun_app::TextView::after_edit_refresh);
    QObject::connect(&controller, &zun_app::EditController::view_jumped, &view, &zun_app::TextView::scroll_to_primary);
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    const auto path = bench::generated_lines("edit_controller_3mib.txt", kDocumentBytes, 100);

    {
        editor::Document doc;
        if (!doc.load(path)) return 1;
        zun_app::CaretSet carets;
        zun_app::EditController controller(&doc, &carets);
        run_suite("controller_1000_carets_", doc, carets, controller);
    }
    {
        editor::Document doc;
        if (!doc.load(path)) return 1;
        zun_app::TextView view;
        view.resize(1000, 800);
        view.show();
        view.setDocument(&doc);
        const std::unique_ptr<zun_app::EditController> controller = view.make_controller(&doc);
        wire(view, *controller);
        run_suite("view_1000_carets_", doc, zun_app::TextViewProbe(view).carets(), *controller);
    }
    {
        editor::Document doc;
        if (!doc.load(path)) return 1;
        zun_app::BackgroundScheduler scheduler;
        zun_app::TextView view;
        view.resize(1000, 800);
        view.show();
        view.set_scheduler(&scheduler);
        view.set_word_wrap(true);
        view.setDocument(&doc);
        const std::unique_ptr<zun_app::EditController> controller = view.make_controller(&doc);
        wire(view, *controller);
        run_suite("view_wrap_1000_carets_", doc, zun_app::TextViewProbe(view).carets(), *controller);
        scheduler.drain_all();
        view.set_scheduler(nullptr);
    }
    return 0;
}
