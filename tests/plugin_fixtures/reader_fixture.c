/* A CSV-like plain format plug-in that copies its input and counts how often
 * the host releases its buffers. What it does depends on the text it gets:
 *   "FAIL..."    allocates an output, then returns EDITOR_ERR_FAILED
 *   "NODATA..."  returns EDITOR_OK with no data but with a free entry
 *   otherwise    copies the text (at least one byte is allocated)
 * fixture_free_count is exported beside the entry point for the tests. */
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

static int g_free_count;

EDITOR_PLUGIN_EXPORT int fixture_free_count(void) {
    return g_free_count;
}

static void reader_free(EditorBuffer* buffer) {
    ++g_free_count;
    free(buffer->data);
    buffer->data = NULL;
    buffer->size = 0;
    buffer->capacity = 0;
}

static int starts_with(const unsigned char* text, size_t len, const char* prefix) {
    size_t n = strlen(prefix);
    return len >= n && memcmp(text, prefix, n) == 0;
}

static int copy_into(const unsigned char* text, size_t len, EditorBuffer* out) {
    if (out == NULL) return EDITOR_ERR_INVALID;
    out->data = (unsigned char*)malloc(len > 0 ? len : 1);
    if (out->data == NULL) return EDITOR_ERR_NO_MEMORY;
    if (len > 0) memcpy(out->data, text, len);
    out->size = len;
    out->capacity = len > 0 ? len : 1;
    out->free = reader_free;
    return EDITOR_OK;
}

static int reader_read(const unsigned char* utf8, size_t len, EditorBuffer* out) {
    if (out == NULL) return EDITOR_ERR_INVALID;
    if (starts_with(utf8, len, "NODATA")) {
        out->free = reader_free;
        return EDITOR_OK;
    }
    int code = copy_into(utf8, len, out);
    if (code == EDITOR_OK && starts_with(utf8, len, "FAIL")) return EDITOR_ERR_FAILED;
    return code;
}

static int reader_write(const char* utf8, size_t len, EditorBuffer* out) {
    return copy_into((const unsigned char*)utf8, len, out);
}

static const char* const kExtensions[] = {"csv", "tsv", "TXT", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.reader",
    .name = "Reader fixture",
    .capabilities = EDITOR_CAP_FORMAT_READER | EDITOR_CAP_FORMAT_WRITER,
    .supported_extensions = kExtensions,
    .read = reader_read,
    .write = reader_write,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
