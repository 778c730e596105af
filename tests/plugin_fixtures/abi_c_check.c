/* Builds a complete descriptor in C, with a function of the exact type for
 * every entry, so that the header's signatures are checked by a C compiler
 * (compiled with -Werror=incompatible-pointer-types) as well as its layout
 * (the header's static assertions). Exits 0 when the descriptor reads back. */
#include <stdio.h>
#include <string.h>

#include "editor_plugin_api.h"

static int on_init(const EditorHost* host) { return host != NULL ? EDITOR_OK : EDITOR_ERR_INVALID; }
static void on_shutdown(void) {}
static int on_read(const unsigned char* t, size_t n, EditorBuffer* o) { (void)t; (void)n; (void)o; return 0; }
static int on_write(const char* t, size_t n, EditorBuffer* o) { (void)t; (void)n; (void)o; return 0; }
static EditorSyntaxState* on_syntax_create(const char* l) { (void)l; return NULL; }
static void on_syntax_destroy(EditorSyntaxState* s) { (void)s; }
static int on_tokenize(EditorSyntaxState* s, const char* t, size_t n, size_t b, EditorCancelFn c, void* u,
                       EditorTokenSpan** os, size_t* oc) {
    (void)s; (void)t; (void)n; (void)b; (void)c; (void)u; (void)os; (void)oc;
    return 0;
}
static void on_free_spans(EditorTokenSpan* s) { (void)s; }
static int on_line_hunks(const char* p, const char* t, size_t n, EditorVcsLineHunk** o, size_t* c) {
    (void)p; (void)t; (void)n; (void)o; (void)c;
    return 0;
}
static void on_free_line_hunks(EditorVcsLineHunk* h) { (void)h; }
static int on_file_status(const char* p, int* s) { (void)p; (void)s; return 0; }
static int on_branch(const char* r, EditorBuffer* o) { (void)r; (void)o; return 0; }
static void on_free_diff(EditorSideBySideDiff* d) { (void)d; }
static int on_status(const char* r, EditorVcsChangeList** o) { (void)r; (void)o; return 0; }
static void on_free_status(EditorVcsChangeList* l) { (void)l; }
static int on_path(const char* p) { (void)p; return 0; }
static int on_commit(const char* r, const char* m) { (void)r; (void)m; return EDITOR_ERR_NOTHING_STAGED; }
static int on_diff(const char* p, int m, EditorSideBySideDiff** d, EditorVcsHunkList** h) {
    (void)p; (void)m; (void)d; (void)h;
    return 0;
}
static void on_free_hunks(EditorVcsHunkList* h) { (void)h; }
static int on_apply_hunk(const char* p, int m, int i) { (void)p; (void)m; (void)i; return 0; }
static int on_peek(const char* p, const char* t, size_t n, int l, EditorVcsPeek* o) {
    (void)p; (void)t; (void)n; (void)l; (void)o;
    return 0;
}
static void on_free_peek(EditorVcsPeek* p) { (void)p; }
static int on_rich_read(const unsigned char* d, size_t n, EditorRichResult* o) { (void)d; (void)n; (void)o; return 0; }
static int on_rich_write(const EditorRichDocument* d, EditorBuffer* o) { (void)d; (void)o; return 0; }
static EditorLspServer* on_lsp_start(const EditorLspConfig* c, EditorDiagnosticSink s, void* u) {
    (void)c; (void)s; (void)u;
    return NULL;
}
static void on_lsp_stop(EditorLspServer* s) { (void)s; }
static int on_lsp_handles(EditorLspServer* s, const char* e) { (void)s; (void)e; return 0; }
static void on_lsp_open(EditorLspServer* s, const char* p, const char* l, const char* t, size_t n) {
    (void)s; (void)p; (void)l; (void)t; (void)n;
}
static void on_lsp_change(EditorLspServer* s, const char* p, const char* t, size_t n) {
    (void)s; (void)p; (void)t; (void)n;
}
static void on_lsp_close(EditorLspServer* s, const char* p) { (void)s; (void)p; }
static int on_project(const EditorProjectConfigRequest* r) { (void)r; return EDITOR_PROJECT_CONFIG_NOTHING_TO_DO; }
static int on_nodes(EditorSyntaxState* s, EditorStructureNode** o, size_t* c) { (void)s; (void)o; (void)c; return 0; }
static void on_free_structure(EditorStructureNode* n, size_t c) { (void)n; (void)c; }
static int on_chains(EditorSyntaxState* s, const size_t* p, size_t pc, size_t d, EditorByteRange* r, size_t* c) {
    (void)s; (void)p; (void)pc; (void)d; (void)r; (void)c;
    return 0;
}
static int on_image(const unsigned char* d, size_t n, const EditorImageRequest* q, EditorImageResult* o) {
    (void)d; (void)n; (void)q; (void)o;
    return 0;
}
static int on_recovery_diff(const unsigned char* b, size_t bn, const EditorRichDocument* d, EditorBuffer* o) {
    (void)b; (void)bn; (void)d; (void)o;
    return 0;
}
static int on_recovery_apply(const unsigned char* b, size_t bn, const unsigned char* d, size_t dn,
                             EditorRichResult* o, size_t* f) {
    (void)b; (void)bn; (void)d; (void)dn; (void)o; (void)f;
    return EDITOR_ERR_PATCH_MISMATCH;
}

static const char* const kNone[] = {NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.c_check",
    .name = "C check",
    .capabilities = 0x3fffu,
    .initialize = on_init,
    .shutdown = on_shutdown,
    .supported_extensions = kNone,
    .read = on_read,
    .write = on_write,
    .syntax_languages = kNone,
    .syntax_create = on_syntax_create,
    .syntax_destroy = on_syntax_destroy,
    .tokenize = on_tokenize,
    .free_spans = on_free_spans,
    .vcs_line_hunks = on_line_hunks,
    .vcs_free_line_hunks = on_free_line_hunks,
    .vcs_file_status = on_file_status,
    .vcs_branch = on_branch,
    .vcs_free_diff = on_free_diff,
    .vcs_status = on_status,
    .vcs_free_status = on_free_status,
    .vcs_stage = on_path,
    .vcs_unstage = on_path,
    .vcs_commit = on_commit,
    .vcs_discard = on_path,
    .vcs_ignore = on_path,
    .vcs_diff = on_diff,
    .vcs_free_hunks = on_free_hunks,
    .vcs_apply_hunk = on_apply_hunk,
    .vcs_peek = on_peek,
    .vcs_free_peek = on_free_peek,
    .rich_extensions = kNone,
    .rich_read = on_rich_read,
    .rich_features = EDITOR_RICH_FEATURES_NONE,
    .rich_write = on_rich_write,
    .lsp_start = on_lsp_start,
    .lsp_stop = on_lsp_stop,
    .lsp_handles_ext = on_lsp_handles,
    .lsp_did_open = on_lsp_open,
    .lsp_did_change = on_lsp_change,
    .lsp_did_close = on_lsp_close,
    .project_config_ensure = on_project,
    .paragraph_styles = EDITOR_PARAGRAPH_STYLE_QUOTE | EDITOR_PARAGRAPH_STYLE_CODE,
    .format_key = "check",
    .structure_nodes = on_nodes,
    .free_structure = on_free_structure,
    .structure_chains = on_chains,
    .image_extensions = kNone,
    .image_read = on_image,
    .theme_json = "{}",
    .recovery_diff = on_recovery_diff,
    .recovery_apply = on_recovery_apply,
};

int main(void) {
    const unsigned char* base = (const unsigned char*)&kInfo;
    int (*last)(const unsigned char*, size_t, const unsigned char*, size_t, EditorRichResult*, size_t*);
    memcpy(&last, base + 440, sizeof last);
    if (last != kInfo.recovery_apply || kInfo.api_version != 19) {
        fprintf(stderr, "descriptor does not read back\n");
        return 1;
    }
    return kInfo.initialize(&(EditorHost){EDITOR_PLUGIN_API_VERSION, NULL});
}
