// The window's restart request, kept beside the restart flag it arms.
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "app/shell/restart/app_restart.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

void MainWindow::restart_application() {
    if (!save_or_discard_dirty_tabs_everywhere()) return;
    app_restart::arm();
    QPointer<MainWindow> self(this);
    QTimer::singleShot(0, QCoreApplication::instance(), [self] {
        QCoreApplication::quit();
        // A window that refused to close keeps the program running: later
        // closes must ask about unsaved changes again.
        if (self && self->isVisible()) app_restart::disarm();
    });
}

}  // namespace zun_app
