#include "app/sessions/recovery/recovery_keeper.h"

#include <utility>

namespace zun_app {

RecoveryKeeper::RecoveryKeeper(OwnerOf owner_of, KeepsUnsaved keeps_unsaved, QObject* parent)
    : QObject(parent), owner_of_(std::move(owner_of)), keeps_unsaved_(std::move(keeps_unsaved)) {}

void RecoveryKeeper::watch(DocumentTab*) {}

bool RecoveryKeeper::flush(DocumentTab*) { return false; }

void RecoveryKeeper::discard(DocumentTab*) {}

}  // namespace zun_app
