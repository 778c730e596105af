// Interim stand-in (replaced by the recovered-tabs work): the Restore Anyway handler lifts the quarantine of the held record but restores nothing.
#include "app/sessions/journal/open_journal.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

void MainWindow::on_restore_anyway() {
    if (held_recovery_file_.isEmpty()) return;
    const QString file = std::exchange(held_recovery_file_, QString());
    held_recovery_tab_ = session::QueuedTab{};
    journal::forget(file);
}

}  // namespace zun_app
