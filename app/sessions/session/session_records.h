// Reading, writing and editing session records: which tabs each owner (the
// global record in the settings store, or a project's ".zun/.zunsession")
// had open. Nothing here reports to the user; failures go to the log.
#pragma once

#include <QString>
#include <QStringList>

#include "app/sessions/session/session_types.h"

namespace zun_app::session {

// The record of `target`; an empty state (active_index -1) when there is
// none or it cannot be used.
SessionState load(const Target& target);
SessionState load();

// Writes the record; for a project the file's other top-level keys stay.
// False when nothing was written: the file could not be replaced, or it
// holds a record of a later version, which is never overwritten. Each
// target's failure is logged once until a write succeeds again.
bool save(const Target& target, const SessionState& state);
bool save(const SessionState& state);

// Removes the global record; with a project target deletes its session file.
void clear();
void clear(const Target& target);

// Removes the tabs naming one of `paths` from the stored record (a project
// record compares with same_path, the global one exactly); true when one
// was removed and the record rewritten.
bool drop_tabs(const Target& target, const QStringList& paths);
bool drop_tabs(const QStringList& paths);

}  // namespace zun_app::session
