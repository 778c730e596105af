// What of a loaded record a window can use: the tabs a project can reach on
// this system, and the tabs that carry recovery records.
#pragma once

#include <QString>

#include "app/sessions/session/session_types.h"

namespace zun_app {

// The global owner's record whole; for a project, without the tabs whose
// path this system cannot reach (drive letters, network shares), the active
// index following the kept tabs and the active root kept only when reachable.
session::SessionState usable_session(const QString& owner, const session::SessionState& state);

// Only the tabs with a recovery id, in order; the active tab stays active
// when it is among them.
session::SessionState recovered_only(const session::SessionState& state);

// Keeps the tabs for which `keep` is true; the active index follows them
// (-1 when the active tab goes).
template <class Keep>
session::SessionState keep_tabs(const session::SessionState& state, Keep keep) {
    session::SessionState out;
    out.active_root = state.active_root;
    for (qsizetype i = 0; i < state.tabs.size(); ++i) {
        if (!keep(state.tabs[i])) continue;
        if (i == state.active_index) out.active_index = static_cast<int>(out.tabs.size());
        out.tabs.append(state.tabs[i]);
    }
    return out;
}

}  // namespace zun_app
