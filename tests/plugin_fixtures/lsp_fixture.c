/* A language-server plug-in for the host's tests. It takes "cpp", "h" and
 * "hpp" files and answers every open and change with one error per line
 * that contains "ERROR" (the whole line), delivered from its own reader
 * thread. lsp_stop ends and joins that thread. project_config_ensure returns
 * the code a test set with fixture_lsp_set_project_code. */
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

struct Job {
    char* path;
    char* text;
    size_t len;
    struct Job* next;
};

struct EditorLspServer {
    EditorDiagnosticSink sink;
    void* user;
    pthread_t reader;
    pthread_mutex_t mutex;
    pthread_cond_t cv;
    struct Job* head;
    struct Job* tail;
    int quit;
};

static int g_project_code = 0;
static int g_started = 0;

EDITOR_PLUGIN_EXPORT void fixture_lsp_set_project_code(int code) { g_project_code = code; }
EDITOR_PLUGIN_EXPORT int fixture_lsp_started(void) { return g_started; }

static void answer(EditorLspServer* server, const struct Job* job) {
    size_t capacity = 4, count = 0;
    EditorDiagnostic* items = malloc(capacity * sizeof(EditorDiagnostic));
    size_t line = 0, start = 0;
    for (size_t i = 0; i <= job->len; ++i) {
        if (i < job->len && job->text[i] != '\n') continue;
        size_t end = i;
        if (end > start && job->text[end - 1] == '\r') --end;
        for (size_t k = start; k + 5 <= end; ++k) {
            if (memcmp(job->text + k, "ERROR", 5) != 0) continue;
            if (count == capacity) {
                capacity *= 2;
                items = realloc(items, capacity * sizeof(EditorDiagnostic));
            }
            EditorDiagnostic d = {line, 0, end - start, EDITOR_DIAGNOSTIC_ERROR, 0};
            items[count++] = d;
            break;
        }
        ++line;
        start = i + 1;
    }
    server->sink(server->user, job->path, items, count);
    free(items);
}

static void* reader_main(void* arg) {
    EditorLspServer* server = arg;
    pthread_mutex_lock(&server->mutex);
    for (;;) {
        while (server->head == NULL && !server->quit) pthread_cond_wait(&server->cv, &server->mutex);
        if (server->quit) break;
        struct Job* job = server->head;
        server->head = job->next;
        if (server->head == NULL) server->tail = NULL;
        pthread_mutex_unlock(&server->mutex);
        answer(server, job);
        free(job->path);
        free(job->text);
        free(job);
        pthread_mutex_lock(&server->mutex);
    }
    pthread_mutex_unlock(&server->mutex);
    return NULL;
}

static char* copy_bytes(const char* data, size_t len) {
    char* out = malloc(len + 1);
    memcpy(out, data, len);
    out[len] = '\0';
    return out;
}

static void enqueue(EditorLspServer* server, const char* path, const char* text, size_t len) {
    struct Job* job = malloc(sizeof(struct Job));
    job->path = copy_bytes(path, strlen(path));
    job->text = copy_bytes(text, len);
    job->len = len;
    job->next = NULL;
    pthread_mutex_lock(&server->mutex);
    if (server->tail != NULL) server->tail->next = job;
    else server->head = job;
    server->tail = job;
    pthread_cond_signal(&server->cv);
    pthread_mutex_unlock(&server->mutex);
}

static EditorLspServer* fixture_start(const EditorLspConfig* config, EditorDiagnosticSink sink, void* user) {
    if (config == NULL || config->command == NULL || config->command[0] == '\0') return NULL;
    EditorLspServer* server = calloc(1, sizeof(EditorLspServer));
    server->sink = sink;
    server->user = user;
    pthread_mutex_init(&server->mutex, NULL);
    pthread_cond_init(&server->cv, NULL);
    if (pthread_create(&server->reader, NULL, reader_main, server) != 0) {
        free(server);
        return NULL;
    }
    ++g_started;
    return server;
}

static void fixture_stop(EditorLspServer* server) {
    pthread_mutex_lock(&server->mutex);
    server->quit = 1;
    pthread_cond_signal(&server->cv);
    pthread_mutex_unlock(&server->mutex);
    pthread_join(server->reader, NULL);
    while (server->head != NULL) {
        struct Job* job = server->head;
        server->head = job->next;
        free(job->path);
        free(job->text);
        free(job);
    }
    pthread_mutex_destroy(&server->mutex);
    pthread_cond_destroy(&server->cv);
    free(server);
}

static int fixture_handles(EditorLspServer* server, const char* ext) {
    (void)server;
    return strcmp(ext, "cpp") == 0 || strcmp(ext, "h") == 0 || strcmp(ext, "hpp") == 0;
}

static void fixture_open(EditorLspServer* server, const char* path, const char* language, const char* text,
                         size_t len) {
    (void)language;
    enqueue(server, path, text, len);
}

static void fixture_change(EditorLspServer* server, const char* path, const char* text, size_t len) {
    enqueue(server, path, text, len);
}

static void fixture_close(EditorLspServer* server, const char* path) {
    (void)server;
    (void)path;
}

static int fixture_project_config(const EditorProjectConfigRequest* request) {
    (void)request;
    return g_project_code;
}

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.lsp",
    .name = "LSP fixture",
    .capabilities = EDITOR_CAP_LSP | EDITOR_CAP_PROJECT_CONFIG,
    .lsp_start = fixture_start,
    .lsp_stop = fixture_stop,
    .lsp_handles_ext = fixture_handles,
    .lsp_did_open = fixture_open,
    .lsp_did_change = fixture_change,
    .lsp_did_close = fixture_close,
    .project_config_ensure = fixture_project_config,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) { return &kInfo; }
