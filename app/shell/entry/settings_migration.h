// The one-time settings migration at start-up: an empty store of this
// program takes over the keys of the maker's former store, or, when that is
// empty too, this program's keys from the generic fallback store.
#pragma once

#include <QSettings>
#include <QStringList>

namespace zun_app::entry {

// The top-level groups this program keeps in its store; only these are
// taken from the fallback store, which another program may own.
const QStringList& own_key_prefixes();

// Writes every key of `from` (only those under `prefixes` when that is not
// empty) into `to`. When a key was copied, syncs `to`, and when
// `clear_source` is set, clears and syncs `from`. True when a key was
// copied.
bool copy_store(QSettings& from, QSettings& to, const QStringList& prefixes, bool clear_source);

// Does nothing when `current` holds any key. Else copies `legacy` into it
// and clears `legacy`; when `legacy` held nothing, copies this program's
// keys of `fallback`, which is left as it was.
void migrate_settings(QSettings& current, QSettings& legacy, QSettings& fallback);

// migrate_settings on the default store, "Pellor"/"mirelo" and
// "editor"/"editor".
void migrate_default_settings();

}  // namespace zun_app::entry
