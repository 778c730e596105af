// The status bar with every segment shown: one size hint plus one paint must
// stay under 0.2 ms, also right after a value changed (as on every caret
// move), when the segments are built afresh.
// Links: zun_app_editor_tab
#include <QImage>

#include "app/editor_tab/status/editor_status_bar.h"
#include "app/settings_themes/settings/font_manager.h"
#include "bench_support.h"
#include "qt_bench_app.h"

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    zun_app::FontManager::instance().registerUserFonts();

    zun_app::EditorStatusBar bar;
    bar.setReadOnly(true, QStringLiteral("Opened from an archive"));
    bar.setLargeText(true, QStringLiteral("HugeSlice"));
    bar.setBranch(QStringLiteral("feature/status-bar"));
    bar.setLineCol(120345, 17);
    bar.setWords(48213);
    bar.setPageInfo(12, 340);
    bar.setImageInfo(QSize(4032, 3024), QSize(1008, 756));
    bar.setEncoding(QStringLiteral("windows-1251"));
    bar.setEol(QStringLiteral("CRLF"));
    bar.setFormat(QStringLiteral("TEXT"));
    bar.resize(bar.sizeHint());
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);

    volatile int sink = 0;
    const auto per_call_ms = [&](int n, auto&& body) {
        for (int i = 0; i < n / 10; ++i) body();
        bench::Stopwatch watch;
        for (int i = 0; i < n; ++i) body();
        return watch.ms() / n;
    };
    bench::figure("status_bar_size_hint_ms", per_call_ms(5000, [&] { sink = sink + bar.sizeHint().width(); }), "ms");
    bench::figure("status_bar_size_hint_and_paint_ms", per_call_ms(2000, [&] {
                      sink = sink + bar.sizeHint().width();
                      bar.render(&image);
                  }),
                  "ms");
    // What QWidget::render itself costs for a widget of this size that paints
    // nothing, for reading the two figures above.
    QWidget blank;
    blank.resize(bar.size());
    bench::figure("empty_widget_render_ms", per_call_ms(2000, [&] { blank.render(&image); }), "ms");

    int line = 0;
    bench::figure("status_bar_change_size_hint_and_paint_ms", per_call_ms(2000, [&] {
                      bar.setLineCol(++line, 17);
                      sink = sink + bar.sizeHint().width();
                      bar.render(&image);
                  }),
                  "ms");
    return 0;
}
