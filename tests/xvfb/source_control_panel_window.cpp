// The source-control panel in a real top-level window, for the screenshot
// test:
//
//   source_control_panel_window --metrics <file>
//
// It shows both sections (a file staged and changed again, a staged rename,
// a conflict, an untracked file, names with spaces, Cyrillic and Hebrew; this
// machine has no CJK font), a commit message and a selected row. Once it has
// been painted it writes the metrics (viewport place on screen, row
// rectangles, colours) as "key=value" lines, renamed into place, and stays up
// until killed (or two minutes pass).
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/projects/vcs/change_list_model.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "panel_metrics.h"
#include "tests/support/change_items.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString metrics;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--metrics") == 0) metrics = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (metrics.isEmpty()) {
        std::fprintf(stderr, "usage: source_control_panel_window --metrics <file>\n");
        return 2;
    }

    zun_app::SourceControlPanel panel;
    panel.resize(340, 420);
    panel.set_branch("feature/панель");
    panel.set_changes(
        {zun_test::change_item("src/both sides.cpp", 1, 1), zun_test::change_item("docs/новое имя.md", 2, 0),
         zun_test::change_item("docs/old name.md", 3, 0), zun_test::change_item("merge/conflict.txt", 5, 5),
         zun_test::change_item("README.md", 0, 1), zun_test::change_item("assets/deep/folder/removed.png", 0, 3),
         zun_test::change_item("notes/שלום.txt", 0, 4)});
    panel.message_box()->setPlainText("Fix the panel's rows");
    panel.show();
    QListView* list = panel.list_view();
    list->setCurrentIndex(panel.model()->index(8, 0));  // README.md under CHANGES

    QTimer settle;
    int quiet = 0;
    QObject::connect(&settle, &QTimer::timeout, [&] {
        if (!list->isVisible() || ++quiet < 10) return;  // a tenth of a second on screen
        settle.stop();
        const zun_app::ThemeTokens& tokens = zun_app::ThemeManager::instance().tokens();
        zun_test::PanelMetricsWriter out;
        out.origin(list->viewport()->mapToGlobal(QPoint(0, 0)));
        const auto rect = [&](const char* key, int row) {
            out.rect(key, list->visualRect(panel.model()->index(row, 0)));
        };
        rect("staged_head", 0);
        rect("staged_row", 1);
        rect("changes_head", 5);
        rect("selected", 8);
        rect("plain", 9);
        out.color("panel", tokens.panel);
        out.color("chrome2", tokens.chrome2);
        out.color("accent", tokens.accent);
        out.color("accentDim", tokens.accentDim);
        out.color("warn", tokens.warn);
        out.write(metrics);
    });
    settle.start(10);
    QTimer::singleShot(120000, &app, &QApplication::quit);
    return app.exec();
}
