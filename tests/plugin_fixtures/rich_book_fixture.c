/* A rich-format reader whose books the tests write: the bytes it reads are a
 * book script of records, each a tag byte, a 32-bit little-endian payload
 * length and the payload:
 *   'k' kind (u32)                't' body bytes, appended
 *   'c' a chapter starting at the body's current length; payload: a flag
 *       byte (0 no title, 1 title) then the title
 *   'i' a picture; payload: a flag byte (bit 0 no name, bit 1 no MIME type),
 *       name NUL, MIME NUL, then the picture's bytes
 *   'm' metadata   'a' source archive   'p' package path
 *   'f' fail with the code (i32) after building the result: the fixture
 *       releases what it allocated itself
 * Every block is allocated to its exact size (the body is not
 * NUL-terminated), so that a read past a block's end shows under
 * AddressSanitizer.
 *
 * rich_write writes a book script back: the metadata ('m') when there is
 * any, then the document's HTML as the body ('t'), without chapter marks,
 * then one picture ('i') for each image the host hands over; it fails
 * (code -5) for a document whose HTML holds "WRITE-FAIL".
 *
 * recovery_apply reads its patch as a book script, except "MISMATCH <n>"
 * (code -9, failing hunk n) and "FAIL" (code -5). recovery_diff answers
 * "<base size>|" followed by the document's HTML, and fails (code -5, its
 * buffer still handed over) for a base that begins with "FAIL".
 *
 * Built once per format key: FIXTURE_KEY "epub", "fb2", "rtf" or none (a PDF
 * text reader). Controls, exported beside the entry point:
 *   fixture_book_reset()          counters to zero
 *   fixture_book_free_calls()     free_result calls
 *   fixture_book_buffer_frees()   EditorBuffer free calls
 *   fixture_book_read_calls()     rich_read and recovery_apply calls
 *   fixture_book_last_base_null() whether the last recovery call had a null
 *                                 base pointer */
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

static atomic_int g_free_calls;
static atomic_int g_buffer_frees;
static atomic_int g_read_calls;
static atomic_int g_last_base_null;

EDITOR_PLUGIN_EXPORT void fixture_book_reset(void) {
    atomic_store(&g_free_calls, 0);
    atomic_store(&g_buffer_frees, 0);
    atomic_store(&g_read_calls, 0);
}
EDITOR_PLUGIN_EXPORT int fixture_book_free_calls(void) { return atomic_load(&g_free_calls); }
EDITOR_PLUGIN_EXPORT int fixture_book_buffer_frees(void) { return atomic_load(&g_buffer_frees); }
EDITOR_PLUGIN_EXPORT int fixture_book_read_calls(void) { return atomic_load(&g_read_calls); }
EDITOR_PLUGIN_EXPORT int fixture_book_last_base_null(void) { return atomic_load(&g_last_base_null); }

static void* copy_of(const void* data, size_t size) {
    if (size == 0) return NULL;
    void* block = malloc(size);
    if (block != NULL) memcpy(block, data, size);
    return block;
}

static char* string_of(const unsigned char* data, size_t size) {
    char* text = (char*)malloc(size + 1);
    if (text == NULL) return NULL;
    memcpy(text, data, size);
    text[size] = '\0';
    return text;
}

static void release(EditorRichResult* r) {
    free((void*)r->text);
    for (uint64_t i = 0; i < r->image_count; ++i) {
        free((void*)r->images[i].name);
        free((void*)r->images[i].mime);
        free((void*)r->images[i].data);
    }
    free((void*)r->images);
    for (uint64_t i = 0; i < r->chapter_count; ++i) free((void*)r->chapters[i].title);
    free((void*)r->chapters);
    free((void*)r->metadata);
    free((void*)r->source);
    free((void*)r->package_path);
    memset(r, 0, sizeof *r);
}

static void book_free(EditorRichResult* r) {
    atomic_fetch_add(&g_free_calls, 1);
    release(r);
}

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

/* Appends `size` bytes to a block reallocated to its exact size. */
static int append(unsigned char** block, uint64_t* length, const unsigned char* data, size_t size) {
    if (size == 0) return 1;
    unsigned char* grown = (unsigned char*)realloc(*block, *length + size);
    if (grown == NULL) return 0;
    memcpy(grown + *length, data, size);
    *block = grown;
    *length += size;
    return 1;
}

static int parse_script(const unsigned char* data, size_t len, EditorRichResult* out) {
    unsigned char* body = NULL;
    uint64_t body_len = 0;
    EditorRichImage* images = NULL;
    EditorRichChapter* chapters = NULL;
    int fail = 0;
    size_t at = 0;
    out->kind = EDITOR_RICH_KIND_HTML;
#ifdef FIXTURE_KEY
    out->format_key = FIXTURE_KEY;
#endif
    while (at + 5 <= len) {
        const unsigned char tag = data[at];
        const uint32_t size = le32(data + at + 1);
        at += 5;
        if (size > len - at) break;
        const unsigned char* payload = data + at;
        at += size;
        switch (tag) {
        case 'k':
            if (size == 4) out->kind = le32(payload);
            break;
        case 't':
            if (!append(&body, &body_len, payload, size)) fail = EDITOR_ERR_NO_MEMORY;
            break;
        case 'c': {
            EditorRichChapter* grown =
                (EditorRichChapter*)realloc(chapters, (size_t)(out->chapter_count + 1) * sizeof *chapters);
            if (grown == NULL) {
                fail = EDITOR_ERR_NO_MEMORY;
                break;
            }
            chapters = grown;
            EditorRichChapter* chapter = &chapters[out->chapter_count++];
            chapter->offset = (uint32_t)body_len;
            chapter->title = size >= 1 && payload[0] == 1 ? string_of(payload + 1, size - 1) : NULL;
            break;
        }
        case 'i': {
            if (size < 1) break;
            const unsigned char flags = payload[0];
            const unsigned char* name = payload + 1;
            const unsigned char* end = payload + size;
            const unsigned char* name_end = memchr(name, 0, (size_t)(end - name));
            if (name_end == NULL) break;
            const unsigned char* mime = name_end + 1;
            const unsigned char* mime_end = memchr(mime, 0, (size_t)(end - mime));
            if (mime_end == NULL) break;
            const unsigned char* picture = mime_end + 1;
            EditorRichImage* grown = (EditorRichImage*)realloc(images, (size_t)(out->image_count + 1) * sizeof *images);
            if (grown == NULL) {
                fail = EDITOR_ERR_NO_MEMORY;
                break;
            }
            images = grown;
            EditorRichImage* image = &images[out->image_count++];
            image->name = (flags & 1) ? NULL : string_of(name, (size_t)(name_end - name));
            image->mime = (flags & 2) ? NULL : string_of(mime, (size_t)(mime_end - mime));
            image->size = (uint64_t)(end - picture);
            image->data = (const unsigned char*)copy_of(picture, (size_t)image->size);
            break;
        }
        case 'm':
            free((void*)out->metadata);
            out->metadata = (const unsigned char*)copy_of(payload, size);
            out->metadata_len = size;
            break;
        case 'a':
            free((void*)out->source);
            out->source = (const unsigned char*)copy_of(payload, size);
            out->source_len = size;
            break;
        case 'p':
            free((void*)out->package_path);
            out->package_path = (const char*)copy_of(payload, size);
            out->package_path_len = size;
            break;
        case 'f':
            if (size == 4) fail = (int)le32(payload);
            break;
        default:
            break;
        }
    }
    out->text = (const char*)body;
    out->text_len = body_len;
    out->images = images;
    out->chapters = chapters;
    if (fail != 0) {
        release(out);
        return fail;
    }
    out->free_result = book_free;
    return EDITOR_OK;
}

static int book_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (out == NULL || data == NULL) return EDITOR_ERR_INVALID;
    atomic_fetch_add(&g_read_calls, 1);
    memset(out, 0, sizeof *out);
    return parse_script(data, len, out);
}

static void buffer_free(EditorBuffer* buffer) {
    atomic_fetch_add(&g_buffer_frees, 1);
    free(buffer->data);
    memset(buffer, 0, sizeof *buffer);
}

static int book_recovery_diff(const unsigned char* base, size_t base_len, const EditorRichDocument* doc,
                              EditorBuffer* out) {
    if (doc == NULL || out == NULL) return EDITOR_ERR_INVALID;
    atomic_store(&g_last_base_null, base == NULL);
    char head[32];
    size_t head_len = 0;
    {
        /* The base size in decimal, then '|'. */
        char digits[24];
        size_t n = 0;
        size_t value = base_len;
        do {
            digits[n++] = (char)('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (n > 0) head[head_len++] = digits[--n];
        head[head_len++] = '|';
    }
    const size_t size = head_len + (size_t)doc->html_size;
    out->data = (unsigned char*)malloc(size);
    if (out->data == NULL) return EDITOR_ERR_NO_MEMORY;
    memcpy(out->data, head, head_len);
    memcpy(out->data + head_len, doc->html, (size_t)doc->html_size);
    out->size = size;
    out->capacity = size;
    out->free = buffer_free;
    if (base != NULL && base_len >= 4 && memcmp(base, "FAIL", 4) == 0) return EDITOR_ERR_FAILED;
    return EDITOR_OK;
}

static int book_recovery_apply(const unsigned char* base, size_t base_len, const unsigned char* patch,
                               size_t patch_len, EditorRichResult* out, size_t* failed_hunk) {
    (void)base_len;
    if (out == NULL || patch == NULL || failed_hunk == NULL) return EDITOR_ERR_INVALID;
    atomic_fetch_add(&g_read_calls, 1);
    atomic_store(&g_last_base_null, base == NULL);
    memset(out, 0, sizeof *out);
    if (patch_len >= 9 && memcmp(patch, "MISMATCH ", 9) == 0) {
        size_t hunk = 0;
        for (size_t i = 9; i < patch_len && patch[i] >= '0' && patch[i] <= '9'; ++i)
            hunk = hunk * 10 + (size_t)(patch[i] - '0');
        *failed_hunk = hunk;
        return EDITOR_ERR_PATCH_MISMATCH;
    }
    if (patch_len >= 4 && memcmp(patch, "FAIL", 4) == 0) return EDITOR_ERR_FAILED;
    return parse_script(patch, patch_len, out);
}

/* One record of a book script onto `out`; 0 when memory ran out. */
static int put_record(EditorBuffer* out, unsigned char tag, const void* payload, uint64_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    const size_t needed = (size_t)out->size + 5 + (size_t)size;
    if (needed > out->capacity) {
        unsigned char* grown = (unsigned char*)realloc(out->data, needed);
        if (grown == NULL) return 0;
        out->data = grown;
        out->capacity = needed;
    }
    unsigned char* at = out->data + out->size;
    at[0] = tag;
    for (int i = 0; i < 4; ++i) at[1 + i] = (unsigned char)((size >> (8 * i)) & 0xFF);
    if (size > 0) memcpy(at + 5, payload, (size_t)size);
    out->size = needed;
    return 1;
}

static int contains(const char* text, uint64_t size, const char* needle) {
    const size_t n = strlen(needle);
    for (uint64_t i = 0; i + n <= size; ++i)
        if (memcmp(text + i, needle, n) == 0) return 1;
    return 0;
}

/* A picture record: flags 0, name NUL, MIME NUL, the bytes. */
static int put_picture(EditorBuffer* out, const EditorRichImage* image) {
    const char* name = image->name != NULL ? image->name : "";
    const char* mime = image->mime != NULL ? image->mime : "";
    const size_t name_len = strlen(name);
    const size_t mime_len = strlen(mime);
    const size_t size = 1 + name_len + 1 + mime_len + 1 + (size_t)image->size;
    unsigned char* payload = (unsigned char*)malloc(size);
    if (payload == NULL) return 0;
    unsigned char* at = payload;
    *at++ = 0;
    memcpy(at, name, name_len + 1);
    at += name_len + 1;
    memcpy(at, mime, mime_len + 1);
    at += mime_len + 1;
    if (image->size > 0) memcpy(at, image->data, (size_t)image->size);
    const int ok = put_record(out, 'i', payload, size);
    free(payload);
    return ok;
}

static int book_rich_write(const EditorRichDocument* doc, EditorBuffer* out) {
    if (doc == NULL || out == NULL) return EDITOR_ERR_INVALID;
    memset(out, 0, sizeof *out);
    if (contains(doc->html, doc->html_size, "WRITE-FAIL")) return EDITOR_ERR_FAILED;
    out->free = buffer_free;
    int ok = (doc->metadata == NULL || put_record(out, 'm', doc->metadata, doc->metadata_size)) &&
             put_record(out, 't', doc->html, doc->html_size);
    for (uint64_t i = 0; ok && doc->images != NULL && i < doc->image_count; ++i) ok = put_picture(out, &doc->images[i]);
    return ok ? EDITOR_OK : EDITOR_ERR_NO_MEMORY;
}

#if defined(FIXTURE_EPUB)
#define FIXTURE_ID "org.zun.test.book_epub"
#define FIXTURE_EXTENSION "epub"
#define FIXTURE_FEATURES 0u
#define FIXTURE_STYLES 3u
#elif defined(FIXTURE_FB2)
#define FIXTURE_ID "org.zun.test.book_fb2"
#define FIXTURE_EXTENSION "fb2"
#define FIXTURE_FEATURES EDITOR_RICH_FEATURES_NONE
#define FIXTURE_STYLES 1u
#elif defined(FIXTURE_RTF)
#define FIXTURE_ID "org.zun.test.book_rtf"
#define FIXTURE_EXTENSION "rtf"
#define FIXTURE_FEATURES (EDITOR_RICH_FEATURE_UNDERLINE | EDITOR_RICH_FEATURE_ALIGNMENT)
#define FIXTURE_STYLES 0u
#else
#define FIXTURE_ID "org.zun.test.book_plain"
#define FIXTURE_EXTENSION "pdf"
#define FIXTURE_FEATURES EDITOR_RICH_FEATURES_NONE
#define FIXTURE_STYLES 0u
#endif

static const char* const kRichExtensions[] = {FIXTURE_EXTENSION, NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = FIXTURE_ID,
    .name = "Book fixture",
    .capabilities = EDITOR_CAP_RICH_READER | EDITOR_CAP_RICH_WRITER | EDITOR_CAP_RECOVERY,
    .rich_extensions = kRichExtensions,
    .rich_read = book_rich_read,
    .rich_write = book_rich_write,
    .rich_features = FIXTURE_FEATURES,
    .paragraph_styles = FIXTURE_STYLES,
#ifdef FIXTURE_KEY
    .format_key = FIXTURE_KEY,
#endif
    .recovery_diff = book_recovery_diff,
    .recovery_apply = book_recovery_apply,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
