// Folds a snapshot's overlay into one compact table, learned verdicts
// included, reading nothing on disk.
#pragma once

#include <optional>

#include "editor/workspace/table/file_table.h"

namespace editor {

// Nothing when the snapshot has no table or the table cannot be built.
std::optional<FileTable> merge(const FileTableSnapshot& snapshot);

}  // namespace editor
