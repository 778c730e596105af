// Interim stand-in (replaced by the recovery-policy work): the global settings only; project files override nothing yet.
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

MainWindow::Policy MainWindow::policy_of(const QString&) const {
    const SettingsStore& store = SettingsStore::instance();
    Policy policy;
    policy.keep_unsaved = store.value(QStringLiteral("settings/session/keepUnsaved")).toBool();
    policy.autosave = store.value(QStringLiteral("settings/autosave/enabled")).toBool();
    return policy;
}

}  // namespace zun_app
