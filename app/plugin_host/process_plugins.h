// The plug-in manager of the process: built on first use, destroyed at
// process exit after every window, so that plug-ins stay loaded until the
// last window and tab that may call them are gone.
#pragma once

namespace editor {
class PluginManager;
}

namespace zun_app {

editor::PluginManager& plugin_manager();

}  // namespace zun_app
