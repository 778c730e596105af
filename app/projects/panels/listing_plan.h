// How a fresh listing of a folder changes the folder's loaded children: which
// rows go, and where the new entries go in, worked out on a listing thread
// against the children the folder had when the listing was asked for.
// Children whose names are still listed stay as they are (with their own
// subtrees and their old kind); new entries go in before the first child
// that sorts after them, folders before files.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/projects/panels/folder_node.h"
#include "app/projects/panels/folder_source.h"

namespace zun_app {

struct ListingPlan {
    struct Insertion {
        // The row of the first node, counted once the removals are done and
        // the insertions before this one made.
        uint32_t row = 0;
        std::vector<std::unique_ptr<FolderNode>> nodes;  // folders first
        uint32_t folders = 0;                            // how many of them are folders
    };
    std::vector<uint32_t> removed;      // rows of the old children that go, ascending
    std::vector<Insertion> insertions;  // ascending rows; two never touch
};

// `old_children`: names and kinds of the folder's children in row order;
// `fresh`: the new listing (any order). The new nodes get `parent` as their
// parent (only stored) and their final rows as row hints.
ListingPlan plan_listing(const std::vector<ListedEntry>& old_children, std::vector<ListedEntry> fresh,
                         FolderNode* parent);

}  // namespace zun_app
