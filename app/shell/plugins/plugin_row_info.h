// One row of the Plugins panel and how it is made from a loaded plug-in's
// descriptor or from a web preview plug-in's metadata; the names and
// descriptions of the known plug-ins are shown translated.
#pragma once

#include <QJsonObject>
#include <QString>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_app {

struct PluginRowInfo {
    QString id;           // key of the switch-off list
    QString name;         // translated through the plug-in catalogue
    QString version;      // empty: no version badge
    QString role;         // extensions, syntax languages or kind
    QString description;  // translated; may be empty
    bool sandboxed = false;
    bool enabled = true;
    bool core = false;  // cannot be switched off

    bool operator==(const PluginRowInfo&) const = default;
};

// The row of an ABI plug-in, its switch at `enabled`.
PluginRowInfo plugin_row_info(const EditorPluginInfo& info, bool enabled);

// The row of a web preview plug-in from its metadata ("id", "name",
// "version"): a core row without a switch.
PluginRowInfo core_plugin_row_info(const QJsonObject& metadata);

// The text translated in the "PluginCatalog" context when the catalogue
// knows it, else as given; empty for null. Read bounded, as UTF-8.
QString translate_plugin_text(const char* text);

}  // namespace zun_app
