/* A rich-format reader that answers with results no plug-in should give:
 * sizes of 2^31 bytes and more over small blocks, null pointers with counts,
 * chapter offsets out of order or past the body, a body without a NUL. The
 * bytes it reads name the case; every block is allocated to its exact size,
 * so that a read past one shows under AddressSanitizer. Every call succeeds
 * (code 0) and hands over a free_result, whose calls it counts:
 *   fixture_hostile_free_calls() */
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

static atomic_int g_free_calls;

EDITOR_PLUGIN_EXPORT int fixture_hostile_free_calls(void) { return atomic_load(&g_free_calls); }

/* What was allocated, kept beside the lying record. */
static void* g_blocks[8];
static int g_block_count;

static void* block(const void* data, size_t size) {
    void* copy = malloc(size);
    if (copy == NULL) return NULL;
    memcpy(copy, data, size);
    if (g_block_count < 8) g_blocks[g_block_count++] = copy;
    return copy;
}

static void hostile_free(EditorRichResult* r) {
    atomic_fetch_add(&g_free_calls, 1);
    for (int i = 0; i < g_block_count; ++i) free(g_blocks[i]);
    g_block_count = 0;
    memset(r, 0, sizeof *r);
}

static int is(const unsigned char* data, size_t len, const char* name) {
    return strlen(name) == len && memcmp(data, name, len) == 0;
}

static const char kBody[] = "<p>one</p><p>two</p><p>three</p>";
#define BODY_LEN (sizeof kBody - 1)
#define HUGE ((uint64_t)1 << 31)

static int hostile_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (out == NULL || data == NULL) return EDITOR_ERR_INVALID;
    memset(out, 0, sizeof *out);
    g_block_count = 0;
    out->kind = EDITOR_RICH_KIND_HTML;
    out->format_key = "rtf";
    out->free_result = hostile_free;
    /* The body, exactly its bytes. */
    out->text = (const char*)block(kBody, BODY_LEN);
    out->text_len = BODY_LEN;
    const EditorRichImage picture = {"p.png", "image/png", (const unsigned char*)block("0123456789abcdef", 16), 16};
    EditorRichChapter chapters[3] = {{0, NULL}, {10, NULL}, {20, NULL}};

    if (is(data, len, "text-2g")) {
        out->text_len = HUGE;
    } else if (is(data, len, "text-wraps-32-bits")) {
        out->text_len = ((uint64_t)1 << 32) + BODY_LEN;
    } else if (is(data, len, "text-negative")) {
        out->text_len = UINT64_MAX;
    } else if (is(data, len, "metadata-2g")) {
        out->metadata = (const unsigned char*)block("meta", 4);
        out->metadata_len = HUGE;
    } else if (is(data, len, "archive-2g")) {
        out->source = (const unsigned char*)block("PK\3\4", 4);
        out->source_len = HUGE + 4;
    } else if (is(data, len, "package-path-2g")) {
        out->package_path = (const char*)block("OEBPS/content.opf", 17);
        out->package_path_len = HUGE;
    } else if (is(data, len, "picture-2g")) {
        EditorRichImage big = picture;
        big.size = HUGE;
        out->images = (const EditorRichImage*)block(&big, sizeof big);
        out->image_count = 1;
    } else if (is(data, len, "picture-count-huge")) {
        out->images = (const EditorRichImage*)block(&picture, sizeof picture);
        out->image_count = (uint64_t)1 << 40;
    } else if (is(data, len, "chapter-count-huge")) {
        out->chapters = (const EditorRichChapter*)block(chapters, sizeof chapters[0]);
        out->chapter_count = (uint64_t)1 << 40;
    } else if (is(data, len, "null-text")) {
        out->text = NULL;
    } else if (is(data, len, "null-pictures")) {
        out->image_count = 2;
    } else if (is(data, len, "null-chapters")) {
        out->chapter_count = 3;
    } else if (is(data, len, "null-metadata")) {
        out->metadata_len = 5;
    } else if (is(data, len, "null-picture-data")) {
        EditorRichImage empty = picture;
        empty.data = NULL;
        out->images = (const EditorRichImage*)block(&empty, sizeof empty);
        out->image_count = 1;
    } else if (is(data, len, "chapters-descending")) {
        chapters[1].offset = 20;
        chapters[2].offset = 10;
        out->chapters = (const EditorRichChapter*)block(chapters, sizeof chapters);
        out->chapter_count = 3;
    } else if (is(data, len, "chapter-past-end")) {
        chapters[2].offset = BODY_LEN + 1;
        out->chapters = (const EditorRichChapter*)block(chapters, sizeof chapters);
        out->chapter_count = 3;
    } else if (is(data, len, "chapters-to-the-end")) {
        /* The last chapter runs to the body's last byte, with no NUL after. */
        out->chapters = (const EditorRichChapter*)block(chapters, sizeof chapters);
        out->chapter_count = 3;
    }
    return EDITOR_OK;
}

static const char* const kRichExtensions[] = {"rtf", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.hostile_rich",
    .name = "Hostile rich reader fixture",
    .capabilities = EDITOR_CAP_RICH_READER,
    .rich_extensions = kRichExtensions,
    .rich_read = hostile_rich_read,
    .format_key = "rtf",
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
