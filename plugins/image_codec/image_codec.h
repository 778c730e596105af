// The image plug-in: a picture file's bytes decoded into packed RGBA8888
// rows, scaled down while decoding to the host's pixel budget, with the
// picture's full size as displayed and its format's name.
#pragma once

#include <cstddef>

#include "editor_plugin_api.h"

namespace image_codec {

// Reentrant: it keeps nothing between calls and sets no Qt state, so the
// host may call it from any thread. What Qt's allocation limit (which the
// program sets) refuses gives EDITOR_ERR_NO_MEMORY.
int image_read(const unsigned char* data, size_t len, const EditorImageRequest* request, EditorImageResult* out);

const EditorPluginInfo& descriptor();

}  // namespace image_codec
