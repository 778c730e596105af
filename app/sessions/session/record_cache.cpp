#include "app/sessions/session/record_cache.h"

#include "app/sessions/session/session_records.h"

namespace zun_app::session {

void RecordCache::note(const Target& target, const SessionState& state) { states_.insert(target.path, state); }

bool RecordCache::save(const Target& target, const SessionState& state) {
    const auto found = states_.constFind(target.path);
    if (found != states_.constEnd() && *found == state) return false;
    if (!session::save(target, state)) return false;
    states_.insert(target.path, state);
    return true;
}

void RecordCache::forget(const Target& target) { states_.remove(target.path); }

const SessionState* RecordCache::find(const Target& target) const {
    const auto found = states_.constFind(target.path);
    return found == states_.constEnd() ? nullptr : &*found;
}

}  // namespace zun_app::session
