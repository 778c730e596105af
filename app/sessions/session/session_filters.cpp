#include "app/sessions/session/session_filters.h"

#include "app/projects/project/project_paths.h"

namespace zun_app {

session::SessionState usable_session(const QString& owner, const session::SessionState& state) {
    if (owner.isEmpty()) return state;
    session::SessionState out =
        keep_tabs(state, [&owner](const session::TabRecord& tab) { return reach_of(owner, tab.path) == 0; });
    if (reach_of(owner, out.active_root) != 0) out.active_root.clear();
    return out;
}

session::SessionState recovered_only(const session::SessionState& state) {
    return keep_tabs(state, [](const session::TabRecord& tab) { return !tab.recovery.isEmpty(); });
}

}  // namespace zun_app
