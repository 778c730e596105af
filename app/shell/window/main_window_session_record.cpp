// Interim stand-in (replaced by the session records work): drop_from_session only, and there are no records to drop from.
#include "app/shell/window/main_window.h"

namespace zun_app {

void MainWindow::drop_from_session(const QString&) {}
void MainWindow::persist_session_tabs() {}

}  // namespace zun_app
