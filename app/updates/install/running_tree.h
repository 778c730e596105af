// The application tree the program runs from: <root>/bin/zun beside
// <root>/PlugIns and <root>/Resources, marked by Resources/zun-tree.json.
#pragma once

#include <QString>
#include <optional>

namespace zun_app::updates {

struct TreeMarker {
    QString id;
    QString version;
};

// The marker file of the tree at `root`, when it is a regular file holding
// an object with a text "id" and "version".
std::optional<TreeMarker> read_tree_marker(const QString& root);

struct RunningTree {
    QString root;  // canonical, never "/", "/usr", "/usr/local" or "/opt"
    TreeMarker marker;
};

// The tree of the executable at `executable`: its folder is named "bin"
// and its parent carries this build's marker. Nothing when it is not so.
std::optional<RunningTree> running_tree(const QString& executable);

}  // namespace zun_app::updates
