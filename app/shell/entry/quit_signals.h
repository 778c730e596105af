// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) end the
// program through its normal quit road instead of killing it on the spot:
// the windows are closed as the user would close them and the quit steps
// run, so a clean end is recorded and no file held in the open-attempt
// journal is taken for a crash at the next start.
#pragma once

namespace zun_app::entry {

// Installs the handlers once; the signal is carried to the GUI thread
// through a socket pair that the event loop watches. Call after the
// application object exists.
void install_quit_signals();

// True once a signal closed every window: the event loop, should it not
// run yet, must not start (the quit steps then run without it).
bool quit_requested();

}  // namespace zun_app::entry
