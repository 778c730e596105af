// The window's restart request, kept beside the restart flag it arms.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/shell/restart/app_restart.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

void MainWindow::restart_application() {
    if (!save_or_discard_dirty_tabs_everywhere()) return;
    app_restart::arm();
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        QCoreApplication::quit();
        // quit() closes every window before the loop ends; a window still
        // shown refused, so the program goes on and later closes must ask
        // about unsaved changes again.
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                app_restart::disarm();
                return;
            }
        }
    });
}

}  // namespace zun_app
