// The folders panel in a real top-level window, for the screenshot test:
//
//   folders_panel_window --dir <folder> --metrics <file> --hovered <file>
//
// It makes two projects in <folder> ("Zun Editor" with src/ and the
// unreachable drive folder D:/Assets; "R&D" with another src/, so two roots
// share a name and show their paths), two free folders and the active root
// (the first project's src/, expanded, with Cyrillic and Hebrew names; this
// machine has no CJK font). Once its rows are in and painted it
// writes the metrics (viewport place on screen, row rectangles, colours) as
// "key=value" lines, renamed into place; once the pointer hovers the
// "notes" row and that row is painted, it writes the --hovered file. It
// stays up until killed (or two minutes pass).
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHoverEvent>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstring>

#include "app/projects/panels/multi_root_file_model.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "panel_metrics.h"

namespace {

using zun_app::MultiRootFileModel;

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

QModelIndex top_row(const MultiRootFileModel* model, const QString& path) {
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data(MultiRootFileModel::PathRole).toString() == path) return model->index(r, 0);
    }
    return {};
}

class HoverWatch : public QObject {
public:
    HoverWatch(QTreeView* tree, QModelIndex target, QString file)
        : tree_(tree), target_(target), file_(std::move(file)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter) {
            const auto* hover = static_cast<QHoverEvent*>(event);
            over_ = tree_->indexAt(hover->position().toPoint()) == target_;
        } else if (event->type() == QEvent::Paint && over_ && !written_) {
            // Written after this paint has reached the screen.
            QTimer::singleShot(0, [this] { written_ = zun_test::PanelMetricsWriter::write_atomically(file_, "1\n"); });
        }
        return false;
    }

private:
    QTreeView* tree_;
    QPersistentModelIndex target_;
    QString file_;
    bool over_ = false;
    bool written_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QString dir, metrics, hovered;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) dir = value;
        if (std::strcmp(argv[i], "--metrics") == 0) metrics = value;
        if (std::strcmp(argv[i], "--hovered") == 0) hovered = value;
    }
    if (dir.isEmpty() || metrics.isEmpty() || hovered.isEmpty()) {
        std::fprintf(stderr,
                     "usage: folders_panel_window --dir <folder> --metrics "
                     "<file> --hovered <file>\n");
        return 2;
    }
    QApplication app(argc, argv);
    zun_app::FontManager::instance().registerUserFonts();
    zun_app::FontManager::instance().applyGlobal();
    zun_app::ThemeManager::instance().apply();

    for (const char* file : {"editor/src/main.cpp", "editor/src/README.md", "editor/src/заметки.txt",
                             "editor/src/שלום.md", "editor/src/ui/window.cpp", "editor/.zun/.zunproject",
                             "lab/src/notes.csv", "notes/todo.md", "downloads/book.epub"})
        touch(dir + "/" + QString::fromUtf8(file));
    const QString editor_src = dir + "/editor/src", lab_src = dir + "/lab/src";
    const QString notes = dir + "/notes", downloads = dir + "/downloads";

    zun_app::ProjectTreePanel panel;
    panel.setWindowFlag(Qt::FramelessWindowHint);
    panel.setGeometry(40, 40, 340, 640);
    panel.add_root(notes);
    panel.add_root(downloads);
    panel.set_projects({{dir + "/editor/.zun/.zunproject",
                         QStringLiteral("Zun Editor"),
                         {{editor_src, false}, {QStringLiteral("D:/Assets"), true}}},
                        {dir + "/lab/.zun/.zunproject", QStringLiteral("R&D"), {{lab_src, false}}}});
    panel.set_active_root(editor_src);
    panel.set_project_unsaved(dir + "/lab/.zun/.zunproject", true);
    panel.show();

    auto* tree = panel.findChild<QTreeView*>(QStringLiteral("foldersTree"));
    auto* model = qobject_cast<MultiRootFileModel*>(tree->model());
    tree->expand(top_row(model, editor_src));
    HoverWatch hover(tree, top_row(model, notes), hovered);
    tree->viewport()->installEventFilter(&hover);

    QTimer settle;
    int quiet = 0;
    QObject::connect(&settle, &QTimer::timeout, [&] {
        if (model->busy() || model->rowCount(top_row(model, editor_src)) != 5) return;
        if (++quiet < 10) return;  // a tenth of a second with every row in
        settle.stop();
        const zun_app::ThemeTokens& tokens = zun_app::ThemeManager::instance().tokens();
        zun_test::PanelMetricsWriter out;
        out.origin(tree->viewport()->mapToGlobal(QPoint(0, 0)));
        out.rect("active", tree->visualRect(top_row(model, editor_src)));
        out.rect("shared", tree->visualRect(top_row(model, lab_src)));
        out.rect("hover", tree->visualRect(top_row(model, notes)));
        out.rect("plain", tree->visualRect(top_row(model, downloads)));
        out.rect("unreachable", tree->visualRect(top_row(model, QStringLiteral("D:/Assets"))));
        out.rect("separator", tree->visualRect(model->index(model->separator_row(), 0)));
        out.color("panel", tokens.panel);
        out.color("accent", tokens.accent);
        out.color("accentDim", tokens.accentDim);
        out.color("textFaint", tokens.textFaint);
        out.write(metrics);
    });
    settle.start(10);
    QTimer::singleShot(120000, &app, &QApplication::quit);
    return app.exec();
}
