// Interim stand-in (replaced by the recovery policy work): every owner follows the global
// "settings/session/keepUnsaved" setting; project overrides and autosave are not read.
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

MainWindow::Policy MainWindow::policy_of(const QString&) const {
    Policy policy;
    policy.keep_unsaved = SettingsStore::instance().value(QStringLiteral("settings/session/keepUnsaved")).toBool();
    return policy;
}

}  // namespace zun_app
