// The one symbol the plug-in file exports.
#include "csv_codec.h"

extern "C" EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &csv_codec::descriptor();
}
