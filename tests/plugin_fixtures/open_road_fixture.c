/* A rich-document and image reader for the open road's tests.
 *   image_read ("png", "gif"): decodes data that begins with "IMG1" into a
 *     2 x 1 picture; anything else fails.
 *   rich_read ("rtf", "docx", and "png" as well, so that a picture that
 *     cannot be decoded is offered to the rich reader next): data that
 *     begins with "{\rtf" reads as the plain text after it, prefixed by the
 *     fixture's tag; anything else fails.
 * With FIXTURE_SECOND it is another plug-in (another id and tag) that reads
 * "rtf" only. */
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

#ifdef FIXTURE_SECOND
#define FIXTURE_TAG "second:"
#else
#define FIXTURE_TAG "first:"
#endif

static void free_rich(EditorRichResult* self) {
    free((void*)self->text);
    self->text = NULL;
}

static int road_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    static const char kMagic[] = "{\\rtf";
    const size_t magic = sizeof kMagic - 1;
    const size_t tag = sizeof FIXTURE_TAG - 1;
    if (out == NULL) return EDITOR_ERR_INVALID;
    if (len < magic || memcmp(data, kMagic, magic) != 0) return EDITOR_ERR_FAILED;
    char* text = (char*)malloc(tag + len - magic + 1);
    if (text == NULL) return EDITOR_ERR_NO_MEMORY;
    memcpy(text, FIXTURE_TAG, tag);
    memcpy(text + tag, data + magic, len - magic);
    out->kind = EDITOR_RICH_KIND_PLAIN;
    out->text = text;
    out->text_len = tag + len - magic;
    out->free_result = free_rich;
    return EDITOR_OK;
}

static void free_image(EditorImageResult* self) {
    free(self->pixels);
    self->pixels = NULL;
}

static int road_image_read(const unsigned char* data, size_t len, const EditorImageRequest* request,
                           EditorImageResult* out) {
    (void)request;
    if (out == NULL) return EDITOR_ERR_INVALID;
    if (len < 4 || memcmp(data, "IMG1", 4) != 0) return EDITOR_ERR_FAILED;
    out->pixels = (unsigned char*)calloc(8, 1);
    if (out->pixels == NULL) return EDITOR_ERR_NO_MEMORY;
    out->pixels[3] = out->pixels[7] = 255;
    out->width = 2;
    out->height = 1;
    out->stride = 8;
    out->pixels_size = 8;
    out->full_width = 2;
    out->full_height = 1;
    out->format = "IMG";
    out->free_image = free_image;
    return EDITOR_OK;
}

#ifdef FIXTURE_SECOND
static const char* const kRichExtensions[] = {"rtf", NULL};
static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.open_road_second",
    .name = "Open road fixture (second)",
    .capabilities = EDITOR_CAP_RICH_READER,
    .rich_extensions = kRichExtensions,
    .rich_read = road_rich_read,
    .format_key = "second",
};
#else
static const char* const kRichExtensions[] = {"rtf", "docx", "png", NULL};
static const char* const kImageExtensions[] = {"png", "gif", NULL};
static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.open_road",
    .name = "Open road fixture",
    .capabilities = EDITOR_CAP_RICH_READER | EDITOR_CAP_IMAGE_READER,
    .rich_extensions = kRichExtensions,
    .rich_read = road_rich_read,
    .rich_features = 3,
    .paragraph_styles = 1,
    .format_key = "first",
    .image_extensions = kImageExtensions,
    .image_read = road_image_read,
};
#endif

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
