// What this platform's updater can do, for the shell, the settings screen
// and the update dialog.
#pragma once

#include <QUrl>

namespace zun_app::updates {

// Whether updates are offered at all: a release feed is configured.
bool updates_supported();
// Whether the program can install an update itself: it runs from its own
// updatable tree and a publisher key is configured. Otherwise the user is
// pointed to the download page.
bool can_install();
// The platform's restart registration; Linux has none, so nothing happens.
void register_for_restart();
// The install script relaunches the program itself.
bool installer_restarts_app();
// Whether the program must relaunch itself after quitting to install; no,
// the script does.
bool wait_for_installer();
// The product's download page, an https address; empty when none is set.
QUrl download_page_url();

}  // namespace zun_app::updates
