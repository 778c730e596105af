// Applies the watcher's reported paths to a table snapshot by re-listing only
// the folders they touch, and describes the result as a new overlay over the
// same table. A modified folder costs one listing, a new folder a walk of its
// subtree, a removed folder only bookkeeping.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/workspace/overlay/file_table_overlay.h"
#include "editor/workspace/table/file_table.h"

namespace editor {

struct RootRules;

enum class ApplyStatus : uint32_t {
    Applied = 0,    // read `overlay` and `changed`
    Rescan = 1,     // the changes cannot be applied folder by folder: check the whole root
    Cancelled = 2,  // the cancel flag was raised
};

struct ApplyResult {
    ApplyStatus status = ApplyStatus::Rescan;
    // On Applied: the overlay to use from now on (the snapshot's own, maybe
    // null, when nothing changed).
    std::shared_ptr<const FileTableOverlay> overlay;
    bool changed = false;  // on Applied: the overlay differs from the snapshot's
};

// `changed` are the reported paths, `created` those reported as created or
// renamed; both root-relative, in any order, duplicates allowed. Reads the
// snapshot without changing it.
ApplyResult apply_changes(const FileTableSnapshot& snapshot, const RootRules& rules,
                          const std::vector<std::string>& changed, const std::vector<std::string>& created,
                          const std::atomic<bool>& cancel);
ApplyResult apply_changes(const FileTableSnapshot& snapshot, const RootRules& rules,
                          const std::vector<std::string>& changed, const std::atomic<bool>& cancel);

}  // namespace editor
