#include "plugin_output.h"

#include <algorithm>
#include <cstdlib>

#include "plugin_alloc.h"

namespace zun_plugin {

unsigned char* copy_bytes(const void* bytes, size_t len) {
    auto* data = static_cast<unsigned char*>(allocate(std::max<size_t>(len, 1)));
    if (data && len > 0) std::memcpy(data, bytes, len);
    return data;
}

char* copy_string(std::string_view text) {
    auto* data = static_cast<char*>(allocate(text.size() + 1));
    if (!data) return nullptr;
    if (!text.empty()) std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    return data;
}

int copy_to_buffer(const void* bytes, size_t len, EditorBuffer* out) {
    if (!out) return EDITOR_ERR_INVALID;
    zero(out);
    if (!bytes && len > 0) return EDITOR_ERR_INVALID;
    unsigned char* data = copy_bytes(bytes, len);
    if (!data) return EDITOR_ERR_NO_MEMORY;
    out->data = data;
    out->size = len;
    out->capacity = std::max<size_t>(len, 1);
    out->free = free_buffer;
    return EDITOR_OK;
}

void free_buffer(EditorBuffer* buffer) {
    if (!buffer) return;
    std::free(buffer->data);
    zero(buffer);
}

void free_rich_result(EditorRichResult* result) {
    if (!result) return;
    std::free(const_cast<char*>(result->text));
    if (result->images) {
        for (uint64_t i = 0; i < result->image_count; ++i) {
            const EditorRichImage& image = result->images[i];
            std::free(const_cast<char*>(image.name));
            std::free(const_cast<char*>(image.mime));
            std::free(const_cast<unsigned char*>(image.data));
        }
        std::free(const_cast<EditorRichImage*>(result->images));
    }
    if (result->chapters) {
        for (uint64_t i = 0; i < result->chapter_count; ++i)
            std::free(const_cast<char*>(result->chapters[i].title));
        std::free(const_cast<EditorRichChapter*>(result->chapters));
    }
    std::free(const_cast<unsigned char*>(result->metadata));
    std::free(const_cast<unsigned char*>(result->source));
    std::free(const_cast<char*>(result->package_path));
    // format_key is the plug-in's static string.
    zero(result);
}

void free_image_result(EditorImageResult* image) {
    if (!image) return;
    std::free(image->pixels);
    std::free(const_cast<char*>(image->format));
    zero(image);
}

}  // namespace zun_plugin
