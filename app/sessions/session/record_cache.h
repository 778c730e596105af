// The last state a window read or wrote for each record target, so that an
// unchanged strip writes nothing. Each main window owns one.
#pragma once

#include <QHash>
#include <QString>

#include "app/sessions/session/session_types.h"

namespace zun_app::session {

class RecordCache {
public:
    // Remembers `state` as what `target` holds.
    void note(const Target& target, const SessionState& state);
    // Writes `state` unless the cache holds an equal one for the target; true
    // when it was written. Only a state that reached the store is kept, so a
    // failed write is tried again with the next call.
    bool save(const Target& target, const SessionState& state);
    // The next save for the target writes whatever it is given.
    void forget(const Target& target);

    bool holds(const Target& target) const { return states_.contains(target.path); }
    const SessionState* find(const Target& target) const;

private:
    QHash<QString, SessionState> states_;
};

}  // namespace zun_app::session
