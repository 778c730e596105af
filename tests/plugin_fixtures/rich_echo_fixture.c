/* A rich-format plug-in that writes back what the host gave it, for the save
 * pipeline's tests, and counts how often the host releases its buffers
 * (fixture_free_count, exported beside the entry point).
 *
 * rich_write dumps every field of the EditorRichDocument, in record order:
 * a text field as "<name> <length>\n<bytes>\n", a null pointer as
 * "<name> -\n", a count or block number as "<name> <decimal>\n". What it
 * does depends on the document's title:
 *   "FAIL"    allocates an output, then returns EDITOR_ERR_FAILED
 *   "NODATA"  returns EDITOR_OK with no data but with a free entry
 *
 * Built with ECHO_PLAIN_NODATA it is instead a plain writer of ".nodata"
 * whose write returns EDITOR_OK with no data. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

static int g_free_count;

EDITOR_PLUGIN_EXPORT int fixture_free_count(void) {
    return g_free_count;
}

static void echo_free(EditorBuffer* buffer) {
    ++g_free_count;
    free(buffer->data);
    buffer->data = NULL;
    buffer->size = 0;
    buffer->capacity = 0;
}

#ifdef ECHO_PLAIN_NODATA

static int nodata_write(const char* utf8, size_t len, EditorBuffer* out) {
    (void)utf8;
    (void)len;
    if (out == NULL) return EDITOR_ERR_INVALID;
    out->free = echo_free;
    return EDITOR_OK;
}

static const char* const kExtensions[] = {"nodata", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.nodata",
    .name = "No-data writer fixture",
    .capabilities = EDITOR_CAP_FORMAT_WRITER,
    .supported_extensions = kExtensions,
    .write = nodata_write,
};

#else

/* Appends to out, growing it; 0 when memory ran out. */
static int append(EditorBuffer* out, const void* bytes, size_t n) {
    if (out->size + n > out->capacity) {
        size_t capacity = out->capacity ? out->capacity : 256;
        while (capacity < out->size + n) capacity *= 2;
        unsigned char* grown = (unsigned char*)realloc(out->data, capacity);
        if (grown == NULL) return 0;
        out->data = grown;
        out->capacity = capacity;
    }
    if (n > 0) memcpy(out->data + out->size, bytes, n);
    out->size += n;
    return 1;
}

static int put_bytes(EditorBuffer* out, const char* name, const void* bytes, uint64_t n) {
    char head[128];
    if (bytes == NULL) {
        snprintf(head, sizeof head, "%s -\n", name);
        return append(out, head, strlen(head));
    }
    snprintf(head, sizeof head, "%s %llu\n", name, (unsigned long long)n);
    return append(out, head, strlen(head)) && append(out, bytes, (size_t)n) && append(out, "\n", 1);
}

static int put_text(EditorBuffer* out, const char* name, const char* text) {
    return put_bytes(out, name, text, text ? strlen(text) : 0);
}

static int put_number(EditorBuffer* out, const char* name, long long value) {
    char line[128];
    snprintf(line, sizeof line, "%s %lld\n", name, value);
    return append(out, line, strlen(line));
}

static int echo_rich_write(const EditorRichDocument* doc, EditorBuffer* out) {
    if (doc == NULL || out == NULL) return EDITOR_ERR_INVALID;
    out->free = echo_free;
    if (doc->title != NULL && strcmp(doc->title, "NODATA") == 0) return EDITOR_OK;
    int ok = put_bytes(out, "html", doc->html, doc->html_size) && put_text(out, "title", doc->title) &&
             put_bytes(out, "metadata", doc->metadata, doc->metadata_size) &&
             put_bytes(out, "epub_original", doc->epub_original, doc->epub_original_size) &&
             put_text(out, "epub_opf_path", doc->epub_opf_path) && put_text(out, "image_scheme", doc->image_scheme) &&
             put_bytes(out, "images", doc->images, 0) && put_number(out, "image_count", (long long)doc->image_count);
    for (uint64_t i = 0; ok && i < doc->image_count; ++i) {
        const EditorRichImage* image = &doc->images[i];
        ok = put_text(out, "image.name", image->name) && put_text(out, "image.mime", image->mime) &&
             put_bytes(out, "image.data", image->data, image->size);
    }
    ok = ok && put_bytes(out, "chapters", doc->chapters, 0) &&
         put_number(out, "chapter_count", (long long)doc->chapter_count);
    for (uint64_t i = 0; ok && i < doc->chapter_count; ++i) {
        ok = put_number(out, "chapter.block", (long long)doc->chapters[i].block) &&
             put_text(out, "chapter.title", doc->chapters[i].title);
    }
    ok = ok && put_text(out, "target_extension", doc->target_extension);
    if (!ok) return EDITOR_ERR_NO_MEMORY;
    if (doc->title != NULL && strcmp(doc->title, "FAIL") == 0) return EDITOR_ERR_FAILED;
    return EDITOR_OK;
}

static const char* const kRichExtensions[] = {"rtf", "epub", "pdf", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.rich_echo",
    .name = "Rich echo fixture",
    .capabilities = EDITOR_CAP_RICH_WRITER,
    .rich_extensions = kRichExtensions,
    .rich_write = echo_rich_write,
};

#endif

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
