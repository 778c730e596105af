// The painting costs of the shared hand-painted pieces, which widgets pay on
// every paint: one vector icon (target: at most 150 us for a 14-pixel icon),
// one file-type mark, a whole activity rail and one recent-menu row.
// Links: zun_app_settings_themes
#include <QImage>
#include <QPainter>

#include "app/settings_themes/widgets/activity_bar.h"
#include "app/settings_themes/widgets/file_type_marks.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"
#include "bench_support.h"
#include "qt_bench_app.h"

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    zun_app::FontManager::instance().registerUserFonts();
    const zun_app::ThemeTokens& tokens = zun_app::ThemeManager::instance().tokens();

    const auto per_call_us = [](int n, auto&& body) {
        for (int i = 0; i < n / 10; ++i) body(i);  // warm caches first
        bench::Stopwatch watch;
        for (int i = 0; i < n; ++i) body(i);
        return watch.us() / n;
    };

    volatile qint64 sink = 0;
    const QString dash = QStringLiteral("<path d='M5 12h14'/><path d='M12 5v14'/>");
    bench::figure("vector_icon_14px_us", per_call_us(2000, [&](int) {
                      sink = sink + zun_app::vector_icon(dash, tokens.textDim, 14).cacheKey();
                  }),
                  "us");

    QImage canvas(400, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    const QString extensions[] = {"cpp", "md", "json", "txt", "zunproject"};
    bench::figure("file_type_mark_draw_us", per_call_us(20000, [&](int i) {
                      zun_app::draw_file_type_mark(painter, 10, 30, extensions[i % 5], zun_app::ThemeMode::Dark,
                                                   tokens);
                  }),
                  "us");
    painter.end();

    zun_app::ActivityBar rail;
    rail.resize(rail.width(), 700);
    rail.setBadge(QStringLiteral("git"), 12);
    QImage rail_image(rail.size(), QImage::Format_ARGB32_Premultiplied);
    bench::figure("activity_bar_paint_us", per_call_us(500, [&](int) { rail.render(&rail_image); }), "us");

    zun_app::RecentMenuItem row(QStringLiteral("/usr/share/doc/example/notes.md"), 2, true);
    row.resize(360, row.height());
    QImage row_image(row.size(), QImage::Format_ARGB32_Premultiplied);
    bench::figure("recent_menu_item_paint_us", per_call_us(2000, [&](int) { row.render(&row_image); }), "us");
    return 0;
}
