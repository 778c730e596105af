#include "app/plugin_host/process_plugins.h"

#include "editor/plugins/plugin_manager.h"

namespace zun_app {

editor::PluginManager& plugin_manager() {
    static editor::PluginManager manager;
    return manager;
}

}  // namespace zun_app
