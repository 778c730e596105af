/* Example plug-in: a plain format for text stored in ROT13. Opening a .rot13
 * file shows the readable text; saving writes it back in ROT13.
 *
 * What every plug-in does:
 *  - include editor_plugin_api.h and fill one constant EditorPluginInfo;
 *  - export editor_plugin_register, returning its address;
 *  - allocate every output itself and give it a release function, because
 *    the host never frees plug-in memory;
 *  - keep no mutable global state: the host may call read and write from
 *    several threads at once. */
#include <stdlib.h>

#include "editor_plugin_api.h"

static void release_buffer(EditorBuffer* buffer) {
    free(buffer->data);
    buffer->data = NULL;
    buffer->size = 0;
    buffer->capacity = 0;
}

static unsigned char rot13(unsigned char c) {
    if (c >= 'a' && c <= 'z') return (unsigned char)('a' + (c - 'a' + 13) % 26);
    if (c >= 'A' && c <= 'Z') return (unsigned char)('A' + (c - 'A' + 13) % 26);
    return c;
}

/* ROT13 is its own inverse, so reading and writing share this. The output
 * always gets at least one byte, so that an empty text still has data. */
static int convert(const unsigned char* text, size_t len, EditorBuffer* out) {
    if (out == NULL || (text == NULL && len > 0)) return EDITOR_ERR_INVALID;
    unsigned char* data = (unsigned char*)malloc(len > 0 ? len : 1);
    if (data == NULL) return EDITOR_ERR_NO_MEMORY;
    for (size_t i = 0; i < len; ++i) data[i] = rot13(text[i]);
    out->data = data;
    out->size = len;
    out->capacity = len > 0 ? len : 1;
    out->free = release_buffer;
    return EDITOR_OK;
}

/* The host has already decoded the file to UTF-8. */
static int rot13_read(const unsigned char* utf8, size_t len, EditorBuffer* out) {
    return convert(utf8, len, out);
}

/* The host encodes the result back into the file's encoding. */
static int rot13_write(const char* utf8, size_t len, EditorBuffer* out) {
    return convert((const unsigned char*)utf8, len, out);
}

/* Lower case, without the dot. */
static const char* const kExtensions[] = {"rot13", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.example.rot13",
    .name = "ROT13",
    .version = "1.0.0",
    .author = "Example Author",
    .description = "Reads and writes text stored in ROT13.",
    .capabilities = EDITOR_CAP_FORMAT_READER | EDITOR_CAP_FORMAT_WRITER,
    .supported_extensions = kExtensions,
    .read = rot13_read,
    .write = rot13_write,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
