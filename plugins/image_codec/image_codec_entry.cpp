// The one symbol the plug-in file exports.
#include "image_codec.h"

extern "C" EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &image_codec::descriptor();
}
