// Whether the previous run of the program ended cleanly: "session/cleanShutdown"
// in the settings store, false while the program runs and true when it quits.
#pragma once

namespace zun_app::session {

// The mark as stored (true when absent), unchanged.
bool was_clean_shutdown();

// Reads the mark (true when absent), writes false and syncs the store before
// returning the value read: false means the previous run did not end cleanly.
bool mark_running();

// Writes true to the mark and syncs.
void mark_clean_shutdown();

}  // namespace zun_app::session
