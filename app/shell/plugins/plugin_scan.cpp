#include "app/shell/plugins/plugin_scan.h"

#include <QtDebug>

#include <system_error>

#include "app/shell/plugins/plugin_load_decision.h"
#include "editor/io/path_to_utf8.h"
#include "editor/plugins/plugin_directory.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

void load_plugin_folder(editor::PluginManager& manager, const std::filesystem::path& dir,
                        const QVersionNumber& running_qt) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        qWarning("Plugin directory not found: %s", editor::path_to_utf8(dir).c_str());
        return;
    }
    for (const std::filesystem::path& file : editor::plugin_files_in(dir)) {
        if (decide_plugin_load(file, running_qt) == kSkipPluginOtherQt) {
            qWarning("Skipping plugin built against an incompatible Qt: %s", editor::path_to_utf8(file).c_str());
            continue;
        }
        manager.load_one(file);
    }
}

}  // namespace zun_app
