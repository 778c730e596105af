// The theme documents the enabled plug-ins offer, read from their theme_json
// texts in load order.
#pragma once

#include <vector>

#include "app/settings_themes/themes/theme_document.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

// A document that does not parse logs "Theme plugin %s: %s" (id, reason)
// and is left out; switched-off plug-ins offer nothing.
std::vector<ThemeDocument> collect_plugin_themes(const editor::PluginManager& manager);

}  // namespace zun_app
