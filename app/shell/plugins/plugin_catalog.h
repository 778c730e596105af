// The English names and descriptions of the known plug-ins, which the
// translation catalogs carry in the "PluginCatalog" context.
#pragma once

#include <span>

namespace zun_app {

inline constexpr char kPluginCatalogContext[] = "PluginCatalog";

std::span<const char* const> plugin_catalog_texts();

}  // namespace zun_app
