// Copies a rich read's parts, held in the plug-in's own types, into an
// EditorRichResult. Either everything is copied or nothing is: a string or an
// image that cannot be copied fails the whole call, since a silently missing
// image would be dropped by the next save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor_plugin_api.h"

namespace zun_plugin {

struct RichImagePart {
    std::string name;
    std::string mime;
    std::string_view data;  // borrowed until fill_rich_result returns
    // Called once the bytes are copied, so that a large read can let go of
    // each image before the next is copied.
    std::function<void()> copied;
};

struct RichChapterPart {
    uint32_t offset = 0;
    std::string title;
};

struct RichResultParts {
    uint32_t kind = EDITOR_RICH_KIND_PLAIN;
    std::string_view text;
    // The text was allocated through zun_plugin::allocate (max(size, 1)
    // bytes) and is taken over rather than copied; it is released when the
    // fill fails.
    bool text_allocated = false;
    const char* format_key = nullptr;  // a static string of the plug-in
    std::vector<RichImagePart> images;
    std::vector<RichChapterPart> chapters;
    std::string_view metadata;
    std::string_view source;
    std::string_view package_path;
};

// Checks the text length before anything is copied: a text above
// kMaxRichText gives EDITOR_ERR_INVALID. Then zeroes `out`, copies every part
// and stores free_rich_result last. Null `out`: EDITOR_ERR_INVALID, nothing
// written. A failed allocation: EDITOR_ERR_NO_MEMORY, everything released and
// `out` zeroed.
int fill_rich_result(const RichResultParts& parts, EditorRichResult* out);

// `width` x `height` RGBA8888 pixels, rows packed; the format name is copied.
// Null `out`: EDITOR_ERR_INVALID; a failed allocation: EDITOR_ERR_NO_MEMORY
// with `out` zeroed.
int fill_image_result(uint32_t width, uint32_t height, const unsigned char* pixels, int32_t full_width,
                      int32_t full_height, std::string_view format, EditorImageResult* out);

}  // namespace zun_plugin
