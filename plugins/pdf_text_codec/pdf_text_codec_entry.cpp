// The one symbol the plug-in file exports.
#include "pdf_text_codec.h"

extern "C" EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &pdf_text_codec::descriptor();
}
