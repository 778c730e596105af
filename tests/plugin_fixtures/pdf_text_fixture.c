/* A rich reader of ".pdf" for the window's PDF-text command: the "text
 * layer" of a file is everything after its first line, handed back as plain
 * text, not NUL-terminated, released through free_result (the releases are
 * counted: fixture_free_count, exported beside the entry point). A file whose
 * first line is "FAIL" makes the read fail; a file of one line has an empty
 * text layer. */
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

static int g_free_count;

EDITOR_PLUGIN_EXPORT int fixture_free_count(void) {
    return g_free_count;
}

static void release(EditorRichResult* result) {
    ++g_free_count;
    free((void*)result->text);
    result->text = NULL;
    result->text_len = 0;
}

static int read_pdf(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (out == NULL) return EDITOR_ERR_INVALID;
    memset(out, 0, sizeof *out);
    const unsigned char* newline = memchr(data, '\n', len);
    size_t head = newline != NULL ? (size_t)(newline - data) : len;
    if (head == 4 && memcmp(data, "FAIL", 4) == 0) return EDITOR_ERR_FAILED;
    size_t start = newline != NULL ? head + 1 : len;
    size_t n = len - start;
    /* One spare byte that is not NUL: the host must go by text_len. */
    char* text = (char*)malloc(n + 1);
    if (text == NULL) return EDITOR_ERR_FAILED;
    if (n > 0) memcpy(text, data + start, n);
    text[n] = 'X';
    out->kind = EDITOR_RICH_KIND_PLAIN;
    out->text = text;
    out->text_len = n;
    out->free_result = release;
    return EDITOR_OK;
}

static const char* const kExtensions[] = {"pdf", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.pdf_text",
    .name = "PDF text fixture",
    .capabilities = EDITOR_CAP_RICH_READER,
    .rich_extensions = kExtensions,
    .rich_read = read_pdf,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
