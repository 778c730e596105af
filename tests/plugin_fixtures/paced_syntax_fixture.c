/* A highlighting plug-in whose timing a test decides, for the editor tab's
 * syntax tests. Language and extension "paced".
 *
 * Tokenize gives one span per run of bytes other than space and line feed
 * (class = run length % 16). Structure: one node over lines 0..2 when the
 * text has at least three lines. Chains: for point p the ranges
 * [p - k - 1, p + k + 1), k = 0, 1, ...
 *
 * Controls, exported beside the entry point:
 *   fixture_paced_hold(1)       every later tokenize and chains call draws a
 *                               ticket (1, 2, ...) and waits, deaf to its
 *                               cancel callback, until that ticket is
 *                               released; 0 stops drawing tickets
 *   fixture_paced_release(t)    releases ticket t (in any order)
 *   fixture_paced_waiting()     calls waiting on a ticket now
 *   fixture_paced_overrun(n)    the next n tokenize calls poll the cancel
 *                               callback until it answers non-zero, then
 *                               return the spans of the first line only
 *   fixture_paced_calls()       tokenize calls so far
 *   fixture_paced_chain_calls() chains calls so far
 *   fixture_paced_last_length() bytes the last tokenize call was given
 * Calls come from worker threads, so everything shared is atomic. */
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "editor_plugin_api.h"

#define MAX_TICKETS 256

static atomic_int g_hold;
static atomic_int g_next_ticket;
static atomic_int g_released[MAX_TICKETS + 1];
static atomic_int g_waiting;
static atomic_int g_overrun;
static atomic_int g_calls;
static atomic_int g_chain_calls;
static atomic_size_t g_last_length;

EDITOR_PLUGIN_EXPORT void fixture_paced_hold(int on) { atomic_store(&g_hold, on); }
EDITOR_PLUGIN_EXPORT void fixture_paced_release(int ticket) {
    if (ticket > 0 && ticket <= MAX_TICKETS) atomic_store(&g_released[ticket], 1);
}
EDITOR_PLUGIN_EXPORT int fixture_paced_waiting(void) { return atomic_load(&g_waiting); }
EDITOR_PLUGIN_EXPORT void fixture_paced_overrun(int calls) { atomic_store(&g_overrun, calls); }
EDITOR_PLUGIN_EXPORT int fixture_paced_calls(void) { return atomic_load(&g_calls); }
EDITOR_PLUGIN_EXPORT int fixture_paced_chain_calls(void) { return atomic_load(&g_chain_calls); }
EDITOR_PLUGIN_EXPORT size_t fixture_paced_last_length(void) { return atomic_load(&g_last_length); }

static void pause_ms(void) {
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, NULL);
}

static void wait_for_ticket(void) {
    if (!atomic_load(&g_hold)) return;
    int ticket = atomic_fetch_add(&g_next_ticket, 1) + 1;
    if (ticket > MAX_TICKETS) return;
    atomic_fetch_add(&g_waiting, 1);
    while (!atomic_load(&g_released[ticket])) pause_ms();
    atomic_fetch_sub(&g_waiting, 1);
}

/* Takes one from the overrun budget when some is left. */
static int take_overrun(void) {
    int left = atomic_load(&g_overrun);
    while (left > 0) {
        if (atomic_compare_exchange_weak(&g_overrun, &left, left - 1)) return 1;
    }
    return 0;
}

struct EditorSyntaxState {
    int unused;
};

static EditorSyntaxState* paced_create(const char* language) {
    (void)language;
    return (EditorSyntaxState*)calloc(1, sizeof(EditorSyntaxState));
}

static void paced_destroy(EditorSyntaxState* state) { free(state); }

static int paced_tokenize(EditorSyntaxState* state, const char* text, size_t len, size_t base,
                          EditorCancelFn cancelled, void* user, EditorTokenSpan** out_spans, size_t* out_count) {
    (void)state;
    (void)base;
    atomic_fetch_add(&g_calls, 1);
    atomic_store(&g_last_length, len);
    wait_for_ticket();
    size_t limit = len;
    if (take_overrun()) {
        while (cancelled != NULL && !cancelled(user)) pause_ms();
        const char* line_end = memchr(text, '\n', len);
        if (line_end != NULL) limit = (size_t)(line_end - text);
    }
    EditorTokenSpan* spans = (EditorTokenSpan*)malloc((limit / 2 + 1) * sizeof *spans);
    if (spans == NULL) return EDITOR_ERR_NO_MEMORY;
    size_t n = 0;
    for (size_t i = 0; i < limit;) {
        if (text[i] == ' ' || text[i] == '\n') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < limit && text[i] != ' ' && text[i] != '\n') ++i;
        spans[n].start = start;
        spans[n].length = i - start;
        spans[n].syntax_class = (uint32_t)((i - start) % 16);
        ++n;
    }
    *out_spans = spans;
    *out_count = n;
    return EDITOR_OK;
}

static void paced_free_spans(EditorTokenSpan* spans) { free(spans); }

/* The structure of the text last tokenized is not kept: the node is fixed. */
static int paced_structure_nodes(EditorSyntaxState* state, EditorStructureNode** out_nodes, size_t* out_count) {
    (void)state;
    EditorStructureNode* node = (EditorStructureNode*)calloc(1, sizeof *node);
    if (node == NULL) return EDITOR_ERR_NO_MEMORY;
    node->start_line = 0;
    node->end_line = 2;
    node->parent = -1;
    node->kind = 1;
    *out_nodes = node;
    *out_count = 1;
    return EDITOR_OK;
}

static void paced_free_structure(EditorStructureNode* nodes, size_t count) {
    (void)count;
    free(nodes);
}

static int paced_chains(EditorSyntaxState* state, const size_t* points, size_t point_count, size_t max_depth,
                        EditorByteRange* out_ranges, size_t* out_counts) {
    (void)state;
    atomic_fetch_add(&g_chain_calls, 1);
    wait_for_ticket();
    for (size_t i = 0; i < point_count; ++i) {
        for (size_t k = 0; k < max_depth; ++k) {
            out_ranges[i * max_depth + k].start = points[i] > k ? points[i] - k - 1 : 0;
            out_ranges[i * max_depth + k].end = points[i] + k + 1;
        }
        out_counts[i] = max_depth;
    }
    return EDITOR_OK;
}

static const char* const kLanguages[] = {"paced", NULL};
static const char* const kExtensions[] = {"paced", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.paced_syntax",
    .name = "Paced syntax fixture",
    .capabilities = EDITOR_CAP_SYNTAX | EDITOR_CAP_SYNTAX_STRUCTURE,
    .supported_extensions = kExtensions,
    .syntax_languages = kLanguages,
    .syntax_create = paced_create,
    .syntax_destroy = paced_destroy,
    .tokenize = paced_tokenize,
    .free_spans = paced_free_spans,
    .structure_nodes = paced_structure_nodes,
    .free_structure = paced_free_structure,
    .structure_chains = paced_chains,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) { return &kInfo; }
