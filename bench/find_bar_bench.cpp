// Showing the find bar with its replace row on the offscreen platform: an
// existing hidden bar (a tab makes its bar when it is made) shown with its
// replace row, laid out and painted; and a bar made, themed, shown and
// painted at once, the first of the process apart from the others.
// Links: zun_app_editor_tab
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "app/editor_tab/find/find_bar.h"
#include "bench_support.h"
#include "qt_bench_app.h"

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(1200, 700);
    window.show();
    QApplication::processEvents();

    // The first bar of the process pays for the style's first use of the
    // bar's controls; measured on its own.
    std::vector<double> build_ms;
    double first_ms = 0;
    for (int round = 0; round < 21; ++round) {
        bench::Stopwatch watch;
        auto* bar = new zun_app::FindBar(&window);
        bar->hide();
        layout->addWidget(bar);
        bar->set_replace_visible(true);
        bar->show();
        bar->repaint();
        QApplication::processEvents();
        const double ms = watch.ms();
        if (round == 0) {
            first_ms = ms;
        } else {
            build_ms.push_back(ms);
        }
        delete bar;
    }
    std::sort(build_ms.begin(), build_ms.end());
    bench::figure("find_bar_first_show_with_replace_row", first_ms, "ms");
    bench::figure("find_bar_new_show_with_replace_row_median", build_ms[build_ms.size() / 2], "ms");

    auto* bar = new zun_app::FindBar(&window);
    layout->addWidget(bar);
    bar->hide();
    QApplication::processEvents();
    // What Replace does in a tab whose bar was made with the tab and is
    // hidden, its replace row too.
    std::vector<double> reshow_ms;
    for (int round = 0; round < 20; ++round) {
        bar->hide();
        bar->set_replace_visible(false);
        QApplication::processEvents();
        bench::Stopwatch watch;
        bar->set_replace_visible(true);
        bar->show();
        bar->repaint();
        QApplication::processEvents();
        reshow_ms.push_back(watch.ms());
    }
    std::sort(reshow_ms.begin(), reshow_ms.end());
    bench::figure("find_bar_show_replace_row_median", reshow_ms[reshow_ms.size() / 2], "ms");
    bench::figure("find_bar_show_replace_row_max", reshow_ms.back(), "ms");
    return 0;
}
