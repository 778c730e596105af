// The change between two snapshots of one piece table, found by comparing
// which buffer ranges the two snapshots share, never their bytes: the cost
// grows with the number of pieces, not with the size of the text.
//
// Text that moved backwards counts as removed and inserted again. Edits
// closer than twice the context are merged, so that the context of
// neighbouring hunks never overlaps; with context 0 nothing is merged.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/patch/text_patch.h"
#include "editor/buffer/piece_table.h"

namespace editor {

// The hunks that turn `base` into `current`, in base order, each with up to
// `context` bytes of base text on either side. When a read of the table's
// mapping faults the result is empty and `read_ok`, when given, is false.
std::vector<patch::Hunk> snapshot_hunks(const PieceTable& table, const PieceTable::Snapshot& base,
                                        const PieceTable::Snapshot& current, uint64_t context,
                                        bool* read_ok = nullptr);

// Bytes removed plus bytes inserted over the same edits as snapshot_hunks;
// 0 when nothing changed. Reads no text.
uint64_t snapshot_change_bytes(const PieceTable& table, const PieceTable::Snapshot& base,
                               const PieceTable::Snapshot& current, uint64_t context);

}  // namespace editor
