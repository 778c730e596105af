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

namespace {

zun_app::ChangeItem item(const QString& rel, uint32_t index, uint32_t worktree) {
    zun_app::ChangeItem out;
    out.rel_path = rel;
    out.abs_path = "/work/repo/" + rel;
    const qsizetype slash = rel.lastIndexOf('/');
    out.name = slash < 0 ? rel : rel.mid(slash + 1);
    out.folder = slash < 0 ? QString() : rel.left(slash);
    out.index_status = index;
    out.worktree_status = worktree;
    return out;
}

bool write_atomically(const QString& path, const QByteArray& bytes) {
    QFile out(path + ".part");
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
    out.close();
    return QFile::rename(path + ".part", path);
}

}  // namespace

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
    panel.set_changes({item("src/both sides.cpp", 1, 1), item("docs/новое имя.md", 2, 0),
                       item("docs/old name.md", 3, 0), item("merge/conflict.txt", 5, 5),
                       item("README.md", 0, 1), item("assets/deep/folder/removed.png", 0, 3),
                       item("notes/שלום.txt", 0, 4)});
    panel.message_box()->setPlainText("Fix the panel's rows");
    panel.show();
    QListView* list = panel.list_view();
    list->setCurrentIndex(panel.model()->index(8, 0));  // README.md under CHANGES

    QTimer settle;
    int quiet = 0;
    QObject::connect(&settle, &QTimer::timeout, [&] {
        if (!list->isVisible() || ++quiet < 10) return;  // a tenth of a second on screen
        settle.stop();
        const QPoint origin = list->viewport()->mapToGlobal(QPoint(0, 0));
        const zun_app::ThemeTokens& tokens = zun_app::ThemeManager::instance().tokens();
        QByteArray out;
        const auto line = [&](const char* key, const QString& value) {
            out += key;
            out += '=';
            out += value.toUtf8();
            out += '\n';
        };
        const auto rect = [&](const char* key, int row) {
            const QRect r = list->visualRect(panel.model()->index(row, 0));
            line(key, QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
        };
        line("origin", QStringLiteral("%1 %2").arg(origin.x()).arg(origin.y()));
        rect("staged_head", 0);
        rect("staged_row", 1);
        rect("changes_head", 5);
        rect("selected", 8);
        rect("plain", 9);
        line("panel", tokens.panel.name(QColor::HexArgb));
        line("chrome2", tokens.chrome2.name(QColor::HexArgb));
        line("accent", tokens.accent.name(QColor::HexArgb));
        line("accentDim", tokens.accentDim.name(QColor::HexArgb));
        line("warn", tokens.warn.name(QColor::HexArgb));
        write_atomically(metrics, out);
    });
    settle.start(10);
    QTimer::singleShot(120000, &app, &QApplication::quit);
    return app.exec();
}
