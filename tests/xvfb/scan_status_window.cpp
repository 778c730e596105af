// The scan status segment in a real window, its folders popup open, for the
// screenshot test:
//
//   scan_status_window --metrics <file>
//
// The popup lists four folders: one being checked (5 of ~10 files), one
// queued, one done and one whose folder could not be listed. Once the popup
// is shown and painted it writes the popup's place on screen and the theme
// colours as "key=value" lines, renamed into place. It stays up until killed
// (or two minutes pass).
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/status/scan_status_segment.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace {

bool write_atomically(const QString& path, const QByteArray& bytes) {
    QFile out(path + ".part");
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
    out.close();
    return QFile::rename(path + ".part", path);
}

}  // namespace

int main(int argc, char** argv) {
    QString metrics;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--metrics") == 0) metrics = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (metrics.isEmpty()) {
        std::fprintf(stderr, "usage: scan_status_window --metrics <file>\n");
        return 2;
    }
    QApplication app(argc, argv);
    zun_app::FontManager::instance().registerUserFonts();
    zun_app::FontManager::instance().applyGlobal();
    zun_app::ThemeManager::instance().apply();

    zun_app::FileTableService tables;
    zun_app::ContentIndexService index(tables);
    QMainWindow window;
    window.setGeometry(40, 300, 720, 400);
    auto* segment = new zun_app::ScanStatusSegment(tables, index, &window);
    window.statusBar()->addPermanentWidget(segment);
    window.show();

    const QString checking = QStringLiteral("/home/léa/Projekte/Редактор");
    const QString queued = QStringLiteral("/home/léa/Projekte/שלום-docs");
    const QString done = QStringLiteral("/home/léa/notes");
    const QString failed = QStringLiteral("/mnt/usb/archive 2019");
    segment->note_finished(done);
    segment->note_finished(failed);
    zun_app::FileTableService::Progress progress;
    progress.checking = true;
    progress.queued = {checking, queued};
    progress.current = checking;
    progress.files_done = 5;
    progress.files_expected = 10;
    progress.check_failed = {failed};
    progress.folder_missing = {failed};
    segment->apply(progress);

    QTimer::singleShot(200, [&] { segment->show_folders(segment); });
    QTimer settle;
    int quiet = 0;
    QObject::connect(&settle, &QTimer::timeout, [&] {
        QFrame* popup = segment->popup();
        if (!popup->isVisible()) return;
        if (++quiet < 20) return;  // two tenths of a second shown
        settle.stop();
        const zun_app::ThemeTokens& tokens = zun_app::ThemeManager::instance().tokens();
        const QRect r = popup->frameGeometry();
        QByteArray out;
        out += QStringLiteral("popup=%1 %2 %3 %4\n").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toUtf8();
        const QPoint seg = segment->mapToGlobal(QPoint(0, 0));
        out += QStringLiteral("segment=%1 %2\n").arg(seg.x()).arg(seg.y()).toUtf8();
        out += "elevated=" + tokens.elevated.name().toUtf8() + "\n";
        out += "border=" + tokens.border.name().toUtf8() + "\n";
        write_atomically(metrics, out);
    });
    settle.start(10);
    QTimer::singleShot(120000, &app, &QApplication::quit);
    return app.exec();
}
