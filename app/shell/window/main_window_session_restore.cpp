// Interim stand-in (replaced by the sessions work): no session restore runs yet, so there is nothing to keep in front of it.
#include <QWidget>

#include "app/shell/window/main_window.h"

namespace zun_app {

void MainWindow::keep_in_front(QWidget*) {}

}  // namespace zun_app
