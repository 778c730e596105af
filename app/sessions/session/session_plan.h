// Cutting a window's tab strip into per-owner records, and ordering
// recorded tabs into a restore plan.
#pragma once

#include <QList>
#include <QString>

#include "app/sessions/session/session_types.h"

namespace zun_app::session {

// One record per slice, in slice order: the strip tabs of that owner (exact
// comparison) in strip order, active at the last tab whose key is the
// slice's active key. Tabs of owners without a slice are dropped.
QList<OwnedState> split_by_owner(const QList<StripTab>& strip, const QList<OwnerSlice>& slices);

// Every tab, owners in order and tabs in record order, so that the strip
// comes back as it was; the active key names the leading owner's active tab
// (the active owner when it has a valid active index, else the first owner
// that has one), which ends up current.
RestorePlan restore_plan(const QList<OwnedState>& owned, const QString& active_owner);

}  // namespace zun_app::session
