// One row of the folders tree: a top-level row (a project's header, the
// separator, a project folder or a free folder) or an entry listed below a
// folder. A node owns its children; destroying it destroys its subtree.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace zun_app {

struct FolderNode {
    QString name;  // the text shown: an entry's file name, a folder's last component, a project's name
    // Top-level rows only. Entries below a folder leave these empty and take
    // their path from their parent's (a million rows would otherwise hold a
    // million copies of the folder's path).
    QString path;
    QString section;  // project file of the project the top-level row belongs to
    FolderNode* parent = nullptr;
    std::vector<std::unique_ptr<FolderNode>> children;  // loaded children in display order
    // The node's row in parent->children when it was placed or last looked
    // up; rows before it that come or go leave it stale until the next look.
    uint32_t row_hint = 0;
    // How many children are folders: below a listed folder, folders come
    // first, so a row's kind is known from its parent alone.
    uint32_t folder_count = 0;
    bool is_dir = false;
    bool is_root = false;  // a top-level folder row
    bool is_separator = false;
    bool is_header = false;
    bool is_project_folder = false;
    bool unreachable = false;  // a project folder this platform cannot use
    bool fetched = false;      // a listing was asked for (or there is nothing to list)
    bool missing = false;      // root rows: the last check found no folder at `path`
};

}  // namespace zun_app
