// The filter menu's rebuild on a keystroke with 500 offered file sets: the
// rows made for the typed text and the visible popup laid out and painted
// again, per keystroke of a typed word and for the full list.
// Links: zun_app_search_panel
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "app/search_panel/chips/search_filter_menu.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

zun_app::FilterSetGroups five_hundred_sets() {
    const QString labels[] = {QStringLiteral("Source %1"), QStringLiteral("Настройки %1"), QStringLiteral("Tests %1"),
                              QStringLiteral("ドキュメント %1"), QStringLiteral("Build files %1")};
    zun_app::FilterSetGroups groups;
    QList<zun_app::FilterSetItem>* lists[] = {&groups.languages, &groups.purpose, &groups.yours, &groups.yours,
                                              &groups.project};
    for (int i = 0; i < 500; ++i) {
        zun_app::FilterSetItem item{QStringLiteral("set-%1").arg(i), labels[i % 5].arg(i), {}};
        for (int p = 0; p < 3 + i % 4; ++p) item.patterns.append(QStringLiteral("*.ext%1_%2").arg(i).arg(p));
        lists[i % 5]->append(item);
    }
    return groups;
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addStretch();
    window.resize(420, 600);
    window.show();
    QApplication::processEvents();

    zun_app::SearchFilterMenu menu(&window);
    menu.set_key_target(field);
    menu.set_groups(five_hundred_sets());
    menu.popup_under(field);
    QApplication::processEvents();

    // A word typed, corrected and cleared, one rebuild per keystroke: the
    // rows made, the popup painted, and the events the change posted.
    const QStringList keystrokes = {"s", "se", "set", "set-", "set-1", "set-12", "set-1", "set-", "n", "на", ""};
    std::vector<double> typed_ms, all_ms, rows_ms, paint_ms, events_ms;
    for (int round = 0; round < 5; ++round) {
        for (const QString& text : keystrokes) {
            bench::Stopwatch whole;
            bench::Stopwatch step;
            menu.set_text(text);
            rows_ms.push_back(step.ms());
            step.restart();
            menu.repaint();
            paint_ms.push_back(step.ms());
            step.restart();
            QApplication::processEvents();
            events_ms.push_back(step.ms());
            (text.isEmpty() ? all_ms : typed_ms).push_back(whole.ms());
        }
    }
    bench::figure("filter_menu_rebuild_keystroke_500_sets_median", bench::median(typed_ms), "ms");
    bench::figure("filter_menu_rebuild_keystroke_500_sets_max", *std::max_element(typed_ms.begin(), typed_ms.end()),
                  "ms");
    bench::figure("filter_menu_rebuild_all_500_sets_median", bench::median(all_ms), "ms");
    bench::figure("filter_menu_rebuild_rows_part_median", bench::median(rows_ms), "ms");
    bench::figure("filter_menu_rebuild_paint_part_median", bench::median(paint_ms), "ms");
    bench::figure("filter_menu_rebuild_events_part_median", bench::median(events_ms), "ms");
    return 0;
}
