/* A rich-document reader of ".rtf" files for the save road's tests: it
 * hands back the file's bytes as plain text, and refuses a file whose bytes
 * begin with "FAIL". */
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

static void reader_free(EditorRichResult* result) {
    free((void*)result->text);
    result->text = NULL;
    result->text_len = 0;
}

static int reader_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (out == NULL || (data == NULL && len > 0)) return EDITOR_ERR_INVALID;
    memset(out, 0, sizeof *out);
    if (len >= 4 && memcmp(data, "FAIL", 4) == 0) return EDITOR_ERR_FAILED;
    char* text = (char*)malloc(len > 0 ? len : 1);
    if (text == NULL) return EDITOR_ERR_NO_MEMORY;
    if (len > 0) memcpy(text, data, len);
    out->kind = EDITOR_RICH_KIND_PLAIN;
    out->text = text;
    out->text_len = len;
    out->free_result = reader_free;
    return EDITOR_OK;
}

static const char* const kRichExtensions[] = {"rtf", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.rich_reader",
    .name = "Rich reader fixture",
    .capabilities = EDITOR_CAP_RICH_READER,
    .rich_extensions = kRichExtensions,
    .rich_read = reader_rich_read,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
