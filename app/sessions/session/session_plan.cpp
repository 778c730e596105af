#include "app/sessions/session/session_plan.h"

namespace zun_app::session {

namespace {

bool has_valid_active(const SessionState& state) {
    return state.active_index >= 0 && state.active_index < state.tabs.size();
}

}  // namespace

QList<OwnedState> split_by_owner(const QList<StripTab>& strip, const QList<OwnerSlice>& slices) {
    QList<OwnedState> out;
    out.reserve(slices.size());
    for (const OwnerSlice& slice : slices) {
        OwnedState owned{slice.owner, {}};
        for (const StripTab& tab : strip) {
            if (tab.owner != slice.owner) continue;
            if (!slice.active_key.isEmpty() && tab_key(tab.record) == slice.active_key)
                owned.state.active_index = static_cast<int>(owned.state.tabs.size());
            owned.state.tabs.append(tab.record);
        }
        out.append(owned);
    }
    return out;
}

RestorePlan restore_plan(const QList<OwnedState>& owned, const QString& active_owner) {
    RestorePlan plan;
    qsizetype leading = -1;
    for (qsizetype i = 0; i < owned.size(); ++i) {
        if (!has_valid_active(owned[i].state)) continue;
        if (owned[i].owner == active_owner) {
            leading = i;
            break;
        }
        if (leading < 0) leading = i;
    }
    if (leading >= 0) {
        const OwnedState& lead = owned[leading];
        plan.active_key = tab_key(lead.state.tabs[lead.state.active_index]);
    }
    for (const OwnedState& entry : owned) {
        for (const TabRecord& tab : entry.state.tabs) plan.queue.append({tab, entry.owner});
    }
    return plan;
}

}  // namespace zun_app::session
