// The start-up scan of the plug-in folder: which files are loaded, in which
// order, into a plug-in manager.
#pragma once

#include <QVersionNumber>

#include <filesystem>

namespace editor {
class PluginManager;
}

namespace zun_app {

// Loads the plug-in files of `dir` in file-name order (only files ending in
// exactly editor::kPluginFileSuffix, links followed, nothing below), except
// those whose Qt-version manifest names another Qt release than
// `running_qt` ("Skipping plugin built against an incompatible Qt: %s").
// A path that is not a folder logs "Plugin directory not found: %s" and
// loads nothing. Untrusted folders and files are refused with one warning.
void load_plugin_folder(editor::PluginManager& manager, const std::filesystem::path& dir,
                        const QVersionNumber& running_qt);

}  // namespace zun_app
