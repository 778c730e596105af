/* A rich-document reader whose answers a test scripts, for the tests of the
 * search extractor. Its rich_read returns the scripted code and, on success,
 * the scripted kind and text (the file's own bytes while no text is set),
 * after the scripted delay. It counts its calls and its released results,
 * and the most calls that were ever inside it at once. A file whose bytes
 * begin with "CRASH" makes it abort the process.
 *
 * Script entries, exported beside editor_plugin_register:
 *   fixture_script(kind, code, delay_ms)
 *   fixture_set_text(bytes, count, reported_len)   bytes null: echo the file
 *   fixture_gate(closed)   while closed, calls wait inside the plug-in
 *   fixture_calls(), fixture_frees(), fixture_most_inside()
 *
 * Lists "epub" and "ZRT" as rich extensions and "zrt" and "fb2" as
 * supported ones. Built with FIXTURE_NO_ID it has no id. */
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "editor_plugin_api.h"

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static uint32_t g_kind = EDITOR_RICH_KIND_PLAIN;
static int g_code = EDITOR_OK;
static unsigned g_delay_ms;
static char* g_text;
static size_t g_text_size;
static uint64_t g_reported_len;
static int g_gate_closed;
static pthread_cond_t g_gate = PTHREAD_COND_INITIALIZER;

static atomic_int g_calls;
static atomic_int g_frees;
static atomic_int g_inside;
static atomic_int g_most_inside;

EDITOR_PLUGIN_EXPORT void fixture_script(uint32_t kind, int code, unsigned delay_ms) {
    pthread_mutex_lock(&g_lock);
    g_kind = kind;
    g_code = code;
    g_delay_ms = delay_ms;
    pthread_mutex_unlock(&g_lock);
}

/* Copies `count` bytes; `reported_len` is what text_len will say. */
EDITOR_PLUGIN_EXPORT void fixture_set_text(const char* bytes, size_t count, uint64_t reported_len) {
    pthread_mutex_lock(&g_lock);
    free(g_text);
    g_text = NULL;
    g_text_size = 0;
    if (bytes != NULL) {
        g_text = (char*)malloc(count + 1);
        if (g_text != NULL) {
            memcpy(g_text, bytes, count);
            g_text[count] = '\0';
            g_text_size = count;
        }
    }
    g_reported_len = reported_len;
    pthread_mutex_unlock(&g_lock);
}

EDITOR_PLUGIN_EXPORT void fixture_gate(int closed) {
    pthread_mutex_lock(&g_lock);
    g_gate_closed = closed;
    pthread_cond_broadcast(&g_gate);
    pthread_mutex_unlock(&g_lock);
}

EDITOR_PLUGIN_EXPORT int fixture_calls(void) { return atomic_load(&g_calls); }
EDITOR_PLUGIN_EXPORT int fixture_frees(void) { return atomic_load(&g_frees); }
EDITOR_PLUGIN_EXPORT int fixture_most_inside(void) { return atomic_load(&g_most_inside); }

static void scripted_free(EditorRichResult* result) {
    atomic_fetch_add(&g_frees, 1);
    free((void*)result->text);
    result->text = NULL;
    result->text_len = 0;
}

static void pause_ms(unsigned ms) {
    struct timespec wait = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

static int scripted_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (out == NULL || (data == NULL && len > 0)) return EDITOR_ERR_INVALID;
    atomic_fetch_add(&g_calls, 1);
    int inside = atomic_fetch_add(&g_inside, 1) + 1;
    int most = atomic_load(&g_most_inside);
    while (inside > most && !atomic_compare_exchange_weak(&g_most_inside, &most, inside)) {
    }
    if (len >= 5 && memcmp(data, "CRASH", 5) == 0) abort();

    pthread_mutex_lock(&g_lock);
    while (g_gate_closed) pthread_cond_wait(&g_gate, &g_lock);
    const uint32_t kind = g_kind;
    const int code = g_code;
    const unsigned delay_ms = g_delay_ms;
    const char* source = g_text != NULL ? g_text : (const char*)data;
    const size_t size = g_text != NULL ? g_text_size : len;
    const uint64_t reported = g_text != NULL ? g_reported_len : (uint64_t)len;
    char* text = (char*)malloc(size + 1);
    if (text != NULL) {
        if (size > 0) memcpy(text, source, size);
        text[size] = '\0';
    }
    pthread_mutex_unlock(&g_lock);

    if (delay_ms > 0) pause_ms(delay_ms);
    atomic_fetch_sub(&g_inside, 1);
    if (text == NULL) return EDITOR_ERR_NO_MEMORY;
    if (code != EDITOR_OK) {
        free(text);
        return code;
    }
    memset(out, 0, sizeof *out);
    out->kind = kind;
    out->text = text;
    out->text_len = reported;
    out->free_result = scripted_free;
    return EDITOR_OK;
}

static const char* const kRichExtensions[] = {"epub", "ZRT", NULL};
static const char* const kExtensions[] = {"zrt", "fb2", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
#ifndef FIXTURE_NO_ID
    .id = "org.zun.test.scripted_rich_reader",
#endif
    .name = "Scripted rich reader fixture",
    .capabilities = EDITOR_CAP_RICH_READER,
    .supported_extensions = kExtensions,
    .rich_extensions = kRichExtensions,
    .rich_read = scripted_rich_read,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
