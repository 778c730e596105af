// The one symbol the plug-in file exports.
#include "fictionbook_codec.h"

extern "C" EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &fictionbook_codec::descriptor();
}
