#include "rich_result_fill.h"

#include <cstdlib>

#include "plugin_alloc.h"
#include "plugin_output.h"

namespace zun_plugin {
namespace {

// A copy of an optional block: null for an empty one.
bool copy_optional(std::string_view part, const unsigned char** data, uint64_t* size) {
    if (part.empty()) return true;
    *data = copy_bytes(part.data(), part.size());
    if (!*data) return false;
    *size = part.size();
    return true;
}

bool copy_images(const std::vector<RichImagePart>& parts, EditorRichResult* out) {
    if (parts.empty()) return true;
    auto* images = static_cast<EditorRichImage*>(allocate_zeroed(parts.size(), sizeof(EditorRichImage)));
    if (!images) return false;
    out->images = images;
    out->image_count = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        images[i].name = copy_string(parts[i].name);
        images[i].mime = copy_string(parts[i].mime);
        images[i].data = copy_bytes(parts[i].data.data(), parts[i].data.size());
        if (!images[i].name || !images[i].mime || !images[i].data) return false;
        images[i].size = parts[i].data.size();
        if (parts[i].copied) parts[i].copied();
    }
    return true;
}

bool copy_chapters(const std::vector<RichChapterPart>& parts, EditorRichResult* out) {
    if (parts.empty()) return true;
    auto* chapters = static_cast<EditorRichChapter*>(allocate_zeroed(parts.size(), sizeof(EditorRichChapter)));
    if (!chapters) return false;
    out->chapters = chapters;
    out->chapter_count = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        chapters[i].offset = parts[i].offset;
        chapters[i].title = copy_string(parts[i].title);
        if (!chapters[i].title) return false;
    }
    return true;
}

}  // namespace

int fill_rich_result(const RichResultParts& parts, EditorRichResult* out) {
    if (!out || parts.text.size() > kMaxRichText) {
        if (parts.text_allocated) std::free(const_cast<char*>(parts.text.data()));
        if (!out) return EDITOR_ERR_INVALID;
        zero(out);
        return EDITOR_ERR_INVALID;
    }
    zero(out);
    out->kind = parts.kind;
    out->format_key = parts.format_key;
    out->text = parts.text_allocated ? parts.text.data()
                                     : reinterpret_cast<const char*>(copy_bytes(parts.text.data(), parts.text.size()));
    bool copied = out->text != nullptr;
    if (copied) out->text_len = parts.text.size();
    copied = copied && copy_images(parts.images, out) && copy_chapters(parts.chapters, out) &&
             copy_optional(parts.metadata, &out->metadata, &out->metadata_len) &&
             copy_optional(parts.source, &out->source, &out->source_len);
    if (copied && !parts.package_path.empty()) {
        out->package_path = reinterpret_cast<const char*>(copy_bytes(parts.package_path.data(), parts.package_path.size()));
        copied = out->package_path != nullptr;
        if (copied) out->package_path_len = parts.package_path.size();
    }
    if (!copied) {
        free_rich_result(out);
        return EDITOR_ERR_NO_MEMORY;
    }
    out->free_result = free_rich_result;
    return EDITOR_OK;
}

int fill_image_result(uint32_t width, uint32_t height, const unsigned char* pixels, int32_t full_width,
                      int32_t full_height, std::string_view format, EditorImageResult* out) {
    if (!out) return EDITOR_ERR_INVALID;
    zero(out);
    const uint64_t stride = uint64_t{width} * 4;
    const uint64_t size = stride * height;
    if (size > 0 && !pixels) return EDITOR_ERR_INVALID;
    out->pixels = copy_bytes(pixels, size);
    out->format = copy_string(format);
    if (!out->pixels || !out->format) {
        free_image_result(out);
        return EDITOR_ERR_NO_MEMORY;
    }
    out->width = width;
    out->height = height;
    out->stride = stride;
    out->pixels_size = size;
    out->full_width = full_width;
    out->full_height = full_height;
    out->free_image = free_image_result;
    return EDITOR_OK;
}

}  // namespace zun_plugin
