// Interim stand-in (replaced by the source-control work): only the activity
// item and the menu entry follow the provider; the panel itself is an empty
// page, so nothing is refreshed.
#include <QAction>

#include "app/settings_themes/widgets/activity_bar.h"
#include "app/shell/window/main_window.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

void MainWindow::sync_vcs_nav() {
    const bool available = plugin_manager().find_vcs_provider() != nullptr;
    if (activity_bar_ != nullptr) activity_bar_->setItemEnabled(QStringLiteral("git"), available);
    if (source_control_action_ != nullptr) source_control_action_->setEnabled(available);
    if (!available && active_panel_ == QLatin1String("git")) collapse_panel();
}

}  // namespace zun_app
