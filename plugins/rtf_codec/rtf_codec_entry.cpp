// The one symbol the plug-in file exports.
#include "rtf_codec.h"

extern "C" EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &rtf_codec::descriptor();
}
