// Whether the previous run of the program ended cleanly: a mark in the
// settings store set false while the program runs and true when it quits.
#pragma once

namespace zun_app::session {

// Reads "session/cleanShutdown" (true when absent), writes false, syncs the
// store and returns the value read: false means the previous run did not
// end cleanly.
bool mark_running();

// Writes true to "session/cleanShutdown" and syncs.
void mark_clean_shutdown();

}  // namespace zun_app::session
