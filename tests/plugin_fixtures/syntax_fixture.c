/* A highlighting plug-in for the syntax highlighter's and worker's tests. Each
 * state behaves as its language key says:
 *   "words"     one span per run of non-space bytes, class = run length % 16
 *   "fail"      allocates spans, then returns EDITOR_ERR_INVALID
 *   "fail-null" returns EDITOR_ERR_FAILED with no array
 *   "slow"      polls the cancel callback every millisecond until it answers
 *               non-zero (at once without one), then returns one span over
 *               the whole text
 *   "stubborn"  ignores the cancel callback and returns only once the test
 *               calls fixture_release_stubborn (then like "words")
 *   "gate"      waits for fixture_open_gate, then like "words"
 * Structure (with FIXTURE_STRUCTURE), also by language key:
 *   "words", "slow", "stubborn", "gate": three nodes whose parents are -1, 0, 5
 *   "nodes-null"  reports two nodes with no array
 *   "nodes-empty" returns an array with no nodes
 *   "nodes-fail"  returns EDITOR_ERR_FAILED
 *   "huge-lines"  one node whose lines do not fit 32 bits
 * Chains: for point p, ranges [p - k - 1, p + k + 1) for k = 0, 1, ... written
 * up to max_depth, but the count reported is always 5; "chains-fail" returns
 * EDITOR_ERR_FAILED. "chains-gate" waits for fixture_open_gate first.
 * Variants: FIXTURE_NO_TOKENIZE leaves tokenize out, FIXTURE_NO_SYNTAX_CAP
 * leaves the syntax capability out.
 *
 * Counters and controls are exported beside the entry point; calls may come
 * from several threads at once, so everything shared is atomic. */
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "editor_plugin_api.h"

enum Counter {
    kCreate,
    kDestroy,
    kDestroyNull,
    kTokenize,
    kFreeSpans,
    kFreeForeign, /* free_spans with an array this plug-in did not hand out last */
    kNodes,
    kFreeStructure,
    kChains,
    kActive,      /* tokenize or chains calls running now */
    kFirstCancel, /* what the cancel callback answered first in the last tokenize, +1 */
    kTokenizeDone,   /* tokenize calls that returned */
    kDoneAtChains,   /* kTokenizeDone when the last chains call started */
    kCounterCount
};

static atomic_int g_counters[kCounterCount];
static atomic_int g_release_stubborn;
static atomic_int g_gate_open;
static _Atomic(EditorTokenSpan*) g_last_spans;
static atomic_size_t g_last_free_count = 123456;

EDITOR_PLUGIN_EXPORT int fixture_syntax_counter(int which) {
    return which >= 0 && which < kCounterCount ? atomic_load(&g_counters[which]) : -1;
}
EDITOR_PLUGIN_EXPORT void fixture_release_stubborn(void) {
    atomic_store(&g_release_stubborn, 1);
}
EDITOR_PLUGIN_EXPORT void fixture_open_gate(void) {
    atomic_store(&g_gate_open, 1);
}
EDITOR_PLUGIN_EXPORT size_t fixture_last_free_structure_count(void) {
    return atomic_load(&g_last_free_count);
}

static void pause_ms(void) {
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, NULL);
}

struct EditorSyntaxState {
    char language[32];
};

static int is(const EditorSyntaxState* state, const char* language) {
    return state != NULL && strcmp(state->language, language) == 0;
}

static EditorSyntaxState* fixture_create(const char* language) {
    atomic_fetch_add(&g_counters[kCreate], 1);
    if (language == NULL || strcmp(language, "no-state") == 0) return NULL;
    EditorSyntaxState* state = (EditorSyntaxState*)calloc(1, sizeof *state);
    if (state != NULL) strncpy(state->language, language, sizeof state->language - 1);
    return state;
}

static void fixture_destroy(EditorSyntaxState* state) {
    atomic_fetch_add(&g_counters[state == NULL ? kDestroyNull : kDestroy], 1);
    free(state);
}

static int word_spans(const char* text, size_t len, EditorTokenSpan** out, size_t* out_count) {
    EditorTokenSpan* spans = (EditorTokenSpan*)malloc((len / 2 + 1) * sizeof *spans);
    if (spans == NULL) return EDITOR_ERR_NO_MEMORY;
    size_t n = 0;
    for (size_t i = 0; i < len;) {
        if (text[i] == ' ' || text[i] == '\n') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < len && text[i] != ' ' && text[i] != '\n') ++i;
        spans[n].start = start;
        spans[n].length = i - start;
        spans[n].syntax_class = (uint32_t)((i - start) % 16);
        ++n;
    }
    *out = spans;
    *out_count = n;
    atomic_store(&g_last_spans, spans);
    return EDITOR_OK;
}

/* Unused in the variant without a tokenize entry. */
__attribute__((unused)) static int fixture_tokenize(EditorSyntaxState* state, const char* text, size_t len, size_t base,
                            EditorCancelFn cancelled, void* user, EditorTokenSpan** out_spans, size_t* out_count) {
    (void)base;
    atomic_fetch_add(&g_counters[kTokenize], 1);
    atomic_fetch_add(&g_counters[kActive], 1);
    atomic_store(&g_counters[kFirstCancel], cancelled != NULL ? cancelled(user) + 1 : 0);
    int code = EDITOR_OK;
    if (is(state, "fail")) {
        code = word_spans(text, len, out_spans, out_count);
        if (code == EDITOR_OK) code = EDITOR_ERR_INVALID;
    } else if (is(state, "fail-null")) {
        code = EDITOR_ERR_FAILED;
    } else if (is(state, "slow")) {
        while (cancelled != NULL && !cancelled(user)) pause_ms();
        EditorTokenSpan* span = (EditorTokenSpan*)malloc(sizeof *span);
        if (span == NULL) {
            code = EDITOR_ERR_NO_MEMORY;
        } else {
            span->start = 0;
            span->length = len;
            span->syntax_class = 2;
            *out_spans = span;
            *out_count = 1;
            atomic_store(&g_last_spans, span);
        }
    } else {
        if (is(state, "stubborn")) {
            while (!atomic_load(&g_release_stubborn)) pause_ms();
        } else if (is(state, "gate")) {
            while (!atomic_load(&g_gate_open)) pause_ms();
        }
        code = word_spans(text, len, out_spans, out_count);
    }
    atomic_fetch_add(&g_counters[kTokenizeDone], 1);
    atomic_fetch_sub(&g_counters[kActive], 1);
    return code;
}

static void fixture_free_spans(EditorTokenSpan* spans) {
    atomic_fetch_add(&g_counters[kFreeSpans], 1);
    if (spans != atomic_load(&g_last_spans)) atomic_fetch_add(&g_counters[kFreeForeign], 1);
    free(spans);
}

#ifdef FIXTURE_STRUCTURE
static int fixture_structure_nodes(EditorSyntaxState* state, EditorStructureNode** out_nodes, size_t* out_count) {
    atomic_fetch_add(&g_counters[kNodes], 1);
    if (is(state, "nodes-fail")) return EDITOR_ERR_FAILED;
    if (is(state, "nodes-null")) {
        *out_count = 2;
        return EDITOR_OK;
    }
    if (is(state, "nodes-empty")) {
        *out_nodes = (EditorStructureNode*)malloc(sizeof(EditorStructureNode));
        *out_count = 0;
        return *out_nodes != NULL ? EDITOR_OK : EDITOR_ERR_NO_MEMORY;
    }
    size_t n = is(state, "huge-lines") ? 1 : 3;
    EditorStructureNode* nodes = (EditorStructureNode*)calloc(n, sizeof *nodes);
    if (nodes == NULL) return EDITOR_ERR_NO_MEMORY;
    if (n == 1) {
        nodes[0].start_line = 0x100000002ull;
        nodes[0].end_line = 0x1FFFFFFFFull;
        nodes[0].parent = -1;
    } else {
        static const int32_t parents[3] = {-1, 0, 5};
        static const char* const labels[3] = {"root", NULL, "leaf"};
        for (size_t i = 0; i < 3; ++i) {
            nodes[i].extent[0] = 100 + i;
            nodes[i].extent[1] = 200 + i;
            nodes[i].start_line = i;
            nodes[i].end_line = 4 - i;
            nodes[i].parent = parents[i];
            nodes[i].kind = (uint32_t)(7 + i);
            nodes[i].label = labels[i];
        }
    }
    *out_nodes = nodes;
    *out_count = n;
    return EDITOR_OK;
}

static void fixture_free_structure(EditorStructureNode* nodes, size_t count) {
    atomic_fetch_add(&g_counters[kFreeStructure], 1);
    atomic_store(&g_last_free_count, count);
    free(nodes);
}

static int fixture_structure_chains(EditorSyntaxState* state, const size_t* points, size_t point_count,
                                    size_t max_depth, EditorByteRange* out_ranges, size_t* out_counts) {
    atomic_fetch_add(&g_counters[kChains], 1);
    atomic_fetch_add(&g_counters[kActive], 1);
    atomic_store(&g_counters[kDoneAtChains], atomic_load(&g_counters[kTokenizeDone]));
    int code = EDITOR_OK;
    if (is(state, "chains-gate")) {
        while (!atomic_load(&g_gate_open)) pause_ms();
    }
    if (is(state, "chains-fail")) {
        code = EDITOR_ERR_FAILED;
    } else {
        for (size_t i = 0; i < point_count; ++i) {
            size_t written = max_depth < 5 ? max_depth : 5;
            for (size_t k = 0; k < written; ++k) {
                out_ranges[i * max_depth + k].start = points[i] > k ? points[i] - k - 1 : 0;
                out_ranges[i * max_depth + k].end = points[i] + k + 1;
            }
            out_counts[i] = 5;
        }
    }
    atomic_fetch_sub(&g_counters[kActive], 1);
    return code;
}
#endif

static const char* const kLanguages[] = {"fixture", NULL};
static const char* const kExtensions[] = {"fix", NULL};

#ifdef FIXTURE_NO_SYNTAX_CAP
#define FIXTURE_SYNTAX_CAP 0u
#else
#define FIXTURE_SYNTAX_CAP EDITOR_CAP_SYNTAX
#endif
#ifdef FIXTURE_STRUCTURE
#define FIXTURE_STRUCTURE_CAP EDITOR_CAP_SYNTAX_STRUCTURE
#else
#define FIXTURE_STRUCTURE_CAP 0u
#endif

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = FIXTURE_ID,
    .name = "Syntax fixture",
    .capabilities = FIXTURE_SYNTAX_CAP | FIXTURE_STRUCTURE_CAP,
    .supported_extensions = kExtensions,
    .syntax_languages = kLanguages,
    .syntax_create = fixture_create,
    .syntax_destroy = fixture_destroy,
#ifndef FIXTURE_NO_TOKENIZE
    .tokenize = fixture_tokenize,
#endif
    .free_spans = fixture_free_spans,
#ifdef FIXTURE_STRUCTURE
    .structure_nodes = fixture_structure_nodes,
    .free_structure = fixture_free_structure,
    .structure_chains = fixture_structure_chains,
#endif
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
