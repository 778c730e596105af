// How far two trees of one piece table certainly hold the same text, found
// from their structure alone: subtrees both trees share are skipped whole,
// and pieces are compared by where their bytes live, never by the bytes. An
// edit copies only the path down to where it happened, so comparing the trees
// before and after it costs about the depth of the tree.
#pragma once

#include <cstdint>

#include "editor/buffer/piece_table.h"

namespace editor {

struct SharedPrefix {
    uint64_t bytes = 0;         // leading bytes known to be equal, at most the limit
    bool shared_node = false;   // a subtree of both trees was met on the way
};

// Compares the text of `older` and `newer` from the start, up to `limit`
// bytes. Both must come from the same table without a load or reseed in
// between (its buffers only grow, so a piece names the same bytes in both);
// a subtree met in both proves that of two trees kept alive by the caller.
// Bytes that are equal by coincidence may be counted as different.
SharedPrefix shared_prefix(const PieceTable::NodePtr& older, const PieceTable::NodePtr& newer, uint64_t limit);

}  // namespace editor
