// The restart of the program on request: a process-wide flag that the close
// road reads (a restart accepts every close without asking again), and the
// relaunch of the program once this process has let go of its
// single-instance name.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zun_app::app_restart {

// Sets the restart flag.
void arm();
// Whether the restart flag is set.
bool armed();
// Clears the flag: the posted quit was refused and the program goes on, so
// later closes must ask about unsaved changes again.
void disarm();

// Starts a program detached: the executable, its arguments. True when it
// started.
using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
// QProcess::startDetached with no working folder.
bool start_detached(const QString& program, const QStringList& arguments);

// Starts a new copy of the program through `launcher`: the bundle opener
// with "-n" when the executable sits in a bundle, else the executable
// itself with no arguments. Returns whether it started.
bool relaunch(const Launcher& launcher = start_detached);

// The bundle folder that holds `executable` (".../Name.app" when the path
// ends in "Name.app/Contents/MacOS/<exe>"), or an empty string.
QString app_bundle_path(const QString& executable);

}  // namespace zun_app::app_restart
