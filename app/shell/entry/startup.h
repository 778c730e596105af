// The program's run from the application object to the exit status: the
// start-up in its fixed order, the hand-over to a running copy, the event
// loop, the quit steps and the relaunch after a restart.
#pragma once

#include <QString>

#include <optional>

#include "app/shell/restart/app_restart.h"

namespace zun_app {
class EditorApplication;
class MainWindow;
class SingleInstance;
}  // namespace zun_app

namespace zun_app::entry {

// Exit statuses of the program besides the event loop's own.
inline constexpr int kExitHandedOver = 0;
inline constexpr int kExitNoSelfTestProfile = 1;
inline constexpr int kExitSelfTestWithoutReport = 2;

// The plug-in folders beside the executable's folder ("../PlugIns" and
// "../PlugIns/webplugins"), made lexically normal.
QString abi_plugin_directory(const QString& application_dir);
QString web_plugin_directory(const QString& application_dir);

// Sets the organisation "Pellor", the application "Zun" and its version.
void set_application_identity();

// The self-test's steps before the application object exists, so that the
// libraries below Qt, which fix their cache folders when the display opens,
// see the throw-away profile too: a missing report path (status 2), a profile
// that cannot be made (status 1), then standard error sent to the report's
// log. Nothing, and no status, for a normal start.
std::optional<int> prepare_self_test(int argc, char** argv);

// Runs everything after the application object exists; returns the exit
// status.
int run(EditorApplication& app);

// The steps run once when the event loop ends: the clean-shutdown mark and
// the removal of the open-attempt journal, then the index and file-table services stop.
void run_quit_steps();

// The start-up step for files whose opening the last run did not survive
// (left in the open-attempt journal): each gets a quarantine strike, the
// window's banner names them and they are dropped from the session's tabs.
void strike_crashed_files(MainWindow& window);

// After the event loop: when a restart is armed or an update installs,
// frees the single-instance name, deletes `window` (set to null) and, unless
// an installer relaunches the program, relaunches it through `launcher`.
void finish_after_exec(MainWindow*& window, SingleInstance& instance,
                       const app_restart::Launcher& launcher = app_restart::start_detached);

}  // namespace zun_app::entry
