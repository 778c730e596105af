/* A language-server plug-in for the host's tests. Each session starts the
 * fake server program (FAKE_LSP_SERVER, built beside it) as a child process
 * and speaks JSON-RPC to it over two pipes, with Content-Length framing. It
 * takes "cpp", "h" and "hpp" files; the server answers every open and change
 * with one error per line that contains "ERROR" (the whole line), and the
 * plug-in hands them to the host from its own reader thread. The command the
 * host passes is recorded, not run: the server is always the fake one.
 *
 * lsp_stop asks the server to shut down and exit, closes its input, and
 * reaps it: when it has not ended 1000 ms after the stop began, it is killed.
 * Then the reader thread is joined, so no callback comes after lsp_stop.
 *
 * Controls exported beside the entry point:
 *   fixture_lsp_set_project_code(c)  what project_config_ensure returns
 *   fixture_lsp_started()            sessions started so far
 *   fixture_lsp_last_command()       the command of the last start
 *   fixture_lsp_last_pid()           the last server's process id
 *   fixture_lsp_deaf_server(on)      later servers ignore "exit" and the end
 *                                    of their input, so that stop must kill
 *   fixture_lsp_last_stop_ms()       how long the last stop took to reap
 *   fixture_lsp_last_stop_killed()   whether it had to kill
 *   fixture_lsp_opens(), fixture_lsp_changes(), fixture_lsp_closes()
 *                                    notices the plug-in was given */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "editor_plugin_api.h"

#ifndef FAKE_LSP_SERVER
#error "FAKE_LSP_SERVER names the fake server program"
#endif

extern char** environ;

struct EditorLspServer {
    EditorDiagnosticSink sink;
    void* user;
    pid_t pid;
    int to_server;    /* write end of the server's input */
    int from_server;  /* read end of its output */
    pthread_t reader;
    pthread_mutex_t write_mutex;
    long next_id;
    long version;
};

static atomic_int g_project_code;
static atomic_int g_started;
static atomic_int g_deaf;
static atomic_int g_last_pid;
static atomic_long g_last_stop_ms;
static atomic_int g_last_stop_killed;
static atomic_int g_opens;
static atomic_int g_changes;
static atomic_int g_closes;
static char g_last_command[4096];

EDITOR_PLUGIN_EXPORT void fixture_lsp_set_project_code(int code) { atomic_store(&g_project_code, code); }
EDITOR_PLUGIN_EXPORT int fixture_lsp_started(void) { return atomic_load(&g_started); }
EDITOR_PLUGIN_EXPORT const char* fixture_lsp_last_command(void) { return g_last_command; }
EDITOR_PLUGIN_EXPORT int fixture_lsp_last_pid(void) { return atomic_load(&g_last_pid); }
EDITOR_PLUGIN_EXPORT void fixture_lsp_deaf_server(int on) { atomic_store(&g_deaf, on); }
EDITOR_PLUGIN_EXPORT long fixture_lsp_last_stop_ms(void) { return atomic_load(&g_last_stop_ms); }
EDITOR_PLUGIN_EXPORT int fixture_lsp_last_stop_killed(void) { return atomic_load(&g_last_stop_killed); }
EDITOR_PLUGIN_EXPORT int fixture_lsp_opens(void) { return atomic_load(&g_opens); }
EDITOR_PLUGIN_EXPORT int fixture_lsp_changes(void) { return atomic_load(&g_changes); }
EDITOR_PLUGIN_EXPORT int fixture_lsp_closes(void) { return atomic_load(&g_closes); }

static long now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

/* ---- Writing --------------------------------------------------------------- */

/* Writes all of `data`; false once the server is gone. SIGPIPE is held back
 * on this thread while writing and a pending one is taken, so a server that
 * died never ends the host. */
static int write_all(int fd, const char* data, size_t len) {
    sigset_t pipe_set, old;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    int ok = 1;
    while (len > 0) {
        ssize_t n = write(fd, data, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = 0;
            break;
        }
        data += n;
        len -= (size_t)n;
    }
    if (!ok && errno == EPIPE) {
        const struct timespec zero = {0, 0};
        sigtimedwait(&pipe_set, NULL, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, NULL);
    return ok;
}

static void send_body(EditorLspServer* server, const char* body, size_t len) {
    char header[64];
    int n = snprintf(header, sizeof header, "Content-Length: %zu\r\n\r\n", len);
    pthread_mutex_lock(&server->write_mutex);
    if (server->to_server >= 0 && write_all(server->to_server, header, (size_t)n)) write_all(server->to_server, body, len);
    pthread_mutex_unlock(&server->write_mutex);
}

/* A growing byte buffer. */
struct Buffer {
    char* data;
    size_t len;
    size_t capacity;
};

static int reserve(struct Buffer* b, size_t more) {
    if (b->len + more + 1 <= b->capacity) return 1;
    size_t capacity = (b->len + more + 1) * 2;
    char* grown = realloc(b->data, capacity);
    if (grown == NULL) return 0;
    b->data = grown;
    b->capacity = capacity;
    return 1;
}

static void append(struct Buffer* b, const char* data, size_t len) {
    if (!reserve(b, len)) return;
    memcpy(b->data + b->len, data, len);
    b->len += len;
    b->data[b->len] = '\0';
}

static void append_str(struct Buffer* b, const char* s) { append(b, s, strlen(s)); }

/* A JSON string value: quotes, backslashes and control bytes escaped; other
 * bytes (UTF-8) as they are. */
static void append_json_string(struct Buffer* b, const char* s, size_t len) {
    if (!reserve(b, len + len / 8 + 2)) return;
    append(b, "\"", 1);
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = (unsigned char)s[i];
        char escaped[8];
        if (c == '"' || c == '\\') {
            escaped[0] = '\\';
            escaped[1] = (char)c;
            append(b, escaped, 2);
        } else if (c == '\n') {
            append(b, "\\n", 2);
        } else if (c == '\r') {
            append(b, "\\r", 2);
        } else if (c == '\t') {
            append(b, "\\t", 2);
        } else if (c < 0x20) {
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            append(b, escaped, 6);
        } else {
            append(b, (const char*)&s[i], 1);
        }
    }
    append(b, "\"", 1);
}

/* "file://" and the path, every byte but unreserved ones and "/" as %XX. */
static void append_uri(struct Buffer* b, const char* path) {
    append_str(b, "\"file://");
    for (const unsigned char* p = (const unsigned char*)path; *p != '\0'; ++p) {
        char c = (char)*p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            append(b, &c, 1);
        } else {
            char escaped[4];
            snprintf(escaped, sizeof escaped, "%%%02X", *p);
            append(b, escaped, 3);
        }
    }
    append_str(b, "\"");
}

/* didOpen (with a language), didChange (text, no language) or didClose. */
static void send_document(EditorLspServer* server, const char* method, const char* path, const char* language,
                          const char* text, size_t len) {
    struct Buffer b = {0};
    char number[32];
    append_str(&b, "{\"jsonrpc\":\"2.0\",\"method\":\"");
    append_str(&b, method);
    append_str(&b, "\",\"params\":{\"textDocument\":{\"uri\":");
    append_uri(&b, path);
    if (text != NULL) {
        snprintf(number, sizeof number, ",\"version\":%ld", ++server->version);
        append_str(&b, number);
    }
    if (language != NULL) {
        append_str(&b, ",\"languageId\":\"");
        append_str(&b, language);
        append_str(&b, "\",\"text\":");
        append_json_string(&b, text, len);
        append_str(&b, "}");
    } else if (text != NULL) {
        append_str(&b, "},\"contentChanges\":[{\"text\":");
        append_json_string(&b, text, len);
        append_str(&b, "}]");
    } else {
        append_str(&b, "}");
    }
    append_str(&b, "}}");
    if (b.data != NULL) send_body(server, b.data, b.len);
    free(b.data);
}

static void send_request(EditorLspServer* server, const char* method, const char* params) {
    char body[8192];
    int n = params != NULL
                ? snprintf(body, sizeof body, "{\"jsonrpc\":\"2.0\",\"id\":%ld,\"method\":\"%s\",\"params\":%s}",
                           ++server->next_id, method, params)
                : snprintf(body, sizeof body, "{\"jsonrpc\":\"2.0\",\"id\":%ld,\"method\":\"%s\"}", ++server->next_id,
                           method);
    if (n > 0 && (size_t)n < sizeof body) send_body(server, body, (size_t)n);
}

static void send_notification(EditorLspServer* server, const char* method) {
    char body[256];
    int n = snprintf(body, sizeof body, "{\"jsonrpc\":\"2.0\",\"method\":\"%s\",\"params\":{}}", method);
    send_body(server, body, (size_t)n);
}

/* ---- Reading --------------------------------------------------------------- */

/* Reads exactly `len` bytes; false at the end of the output. */
static int read_exact(int fd, char* out, size_t len) {
    while (len > 0) {
        ssize_t n = read(fd, out, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        out += n;
        len -= (size_t)n;
    }
    return 1;
}

/* One framed message from the server, NUL-terminated; NULL at its end. */
static char* read_message(int fd, size_t* out_len) {
    char header[256];
    size_t used = 0;
    size_t length = 0;
    for (;;) {
        if (used + 1 >= sizeof header || !read_exact(fd, header + used, 1)) return NULL;
        ++used;
        if (used >= 4 && memcmp(header + used - 4, "\r\n\r\n", 4) == 0) break;
    }
    header[used] = '\0';
    const char* field = strstr(header, "Content-Length:");
    if (field == NULL) return NULL;
    length = strtoull(field + 15, NULL, 10);
    char* body = malloc(length + 1);
    if (body == NULL || !read_exact(fd, body, length)) {
        free(body);
        return NULL;
    }
    body[length] = '\0';
    *out_len = length;
    return body;
}

/* Past the next "key": before `end`; searched within bounds, so that a long
 * message is walked once. */
static const char* after_key(const char* at, const char* end, const char* key) {
    if (at == NULL || at >= end) return NULL;
    char pattern[64];
    int n = snprintf(pattern, sizeof pattern, "\"%s\":", key);
    const char* found = memmem(at, (size_t)(end - at), pattern, (size_t)n);
    return found != NULL ? found + n : NULL;
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* The path of a "file://" URI value, %XX decoded; NULL for anything else. */
static char* path_of_uri(const char* value) {
    if (value == NULL || strncmp(value, "\"file://", 8) != 0) return NULL;
    const char* p = value + 8;
    const char* end = strchr(p, '"');
    if (end == NULL) return NULL;
    char* out = malloc((size_t)(end - p) + 1);
    if (out == NULL) return NULL;
    size_t n = 0;
    while (p < end) {
        if (*p == '%' && p + 2 < end + 1 && hex_value(p[1]) >= 0 && hex_value(p[2]) >= 0) {
            out[n++] = (char)(hex_value(p[1]) * 16 + hex_value(p[2]));
            p += 3;
        } else {
            out[n++] = *p++;
        }
    }
    out[n] = '\0';
    return out;
}

static void deliver_diagnostics(EditorLspServer* server, const char* body, size_t len) {
    const char* stop = body + len;
    char* path = path_of_uri(after_key(body, stop, "uri"));
    if (path == NULL) return;
    size_t capacity = 4, count = 0;
    EditorDiagnostic* items = malloc(capacity * sizeof *items);
    const char* at = after_key(body, stop, "diagnostics");
    while (items != NULL && at != NULL && (at = after_key(at, stop, "range")) != NULL) {
        const char* start = after_key(at, stop, "start");
        const char* end = start != NULL ? after_key(start, stop, "end") : NULL;
        const char* severity = end != NULL ? after_key(end, stop, "severity") : NULL;
        if (severity == NULL || after_key(start, stop, "character") == NULL ||
            after_key(end, stop, "character") == NULL)
            break;
        const unsigned long long line = strtoull(after_key(start, stop, "line"), NULL, 10);
        const unsigned long long column = strtoull(after_key(start, stop, "character"), NULL, 10);
        const unsigned long long end_line = strtoull(after_key(end, stop, "line"), NULL, 10);
        const unsigned long long end_column = strtoull(after_key(end, stop, "character"), NULL, 10);
        if (count == capacity) {
            capacity *= 2;
            EditorDiagnostic* grown = realloc(items, capacity * sizeof *items);
            if (grown == NULL) break;
            items = grown;
        }
        EditorDiagnostic d = {line, column, 1, strtol(severity, NULL, 10) == 2 ? EDITOR_DIAGNOSTIC_WARNING
                                                                                : EDITOR_DIAGNOSTIC_ERROR, 0};
        if (end_line == line && end_column > column) d.length = end_column - column;
        items[count++] = d;
        at = severity;
    }
    if (items != NULL) server->sink(server->user, path, items, count);
    free(items);
    free(path);
}

static void* reader_main(void* arg) {
    EditorLspServer* server = arg;
    for (;;) {
        size_t len = 0;
        char* body = read_message(server->from_server, &len);
        if (body == NULL) break;
        static const char kPublish[] = "\"method\":\"textDocument/publishDiagnostics\"";
        if (memmem(body, len < 200 ? len : 200, kPublish, sizeof kPublish - 1) != NULL)
            deliver_diagnostics(server, body, len);
        free(body);
    }
    return NULL;
}

/* ---- Sessions ---------------------------------------------------------------- */

static EditorLspServer* fixture_start(const EditorLspConfig* config, EditorDiagnosticSink sink, void* user) {
    if (config == NULL || config->command == NULL || config->command[0] == '\0') return NULL;
    snprintf(g_last_command, sizeof g_last_command, "%s", config->command);
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return NULL;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return NULL;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    char* argv[] = {FAKE_LSP_SERVER, "--command", (char*)config->command,
                    atomic_load(&g_deaf) ? "--ignore-exit" : NULL, NULL};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, FAKE_LSP_SERVER, &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        close(input[1]);
        close(output[0]);
        return NULL;
    }
    EditorLspServer* server = calloc(1, sizeof(EditorLspServer));
    server->sink = sink;
    server->user = user;
    server->pid = pid;
    server->to_server = input[1];
    server->from_server = output[0];
    pthread_mutex_init(&server->write_mutex, NULL);
    if (pthread_create(&server->reader, NULL, reader_main, server) != 0) {
        close(server->to_server);
        close(server->from_server);
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
        pthread_mutex_destroy(&server->write_mutex);
        free(server);
        return NULL;
    }
    struct Buffer params = {0};
    append_str(&params, "{\"processId\":");
    char number[32];
    snprintf(number, sizeof number, "%d", (int)getpid());
    append_str(&params, number);
    append_str(&params, ",\"rootUri\":");
    if (config->root != NULL && config->root[0] != '\0') append_uri(&params, config->root);
    else append_str(&params, "null");
    append_str(&params, ",\"initializationOptions\":{\"compilationDatabasePath\":");
    append_json_string(&params, config->compile_commands_dir, strlen(config->compile_commands_dir));
    append_str(&params, "},\"capabilities\":{\"general\":{\"positionEncodings\":[\"utf-8\"]}}}");
    send_request(server, "initialize", params.data);
    free(params.data);
    send_notification(server, "initialized");
    atomic_store(&g_last_pid, (int)pid);
    atomic_fetch_add(&g_started, 1);
    return server;
}

static void fixture_stop(EditorLspServer* server) {
    const long began = now_ms();
    send_request(server, "shutdown", NULL);
    send_notification(server, "exit");
    pthread_mutex_lock(&server->write_mutex);
    close(server->to_server);
    server->to_server = -1;
    pthread_mutex_unlock(&server->write_mutex);
    int killed = 0;
    for (;;) {
        pid_t done = waitpid(server->pid, NULL, WNOHANG);
        if (done == server->pid || (done < 0 && errno != EINTR)) break;
        if (now_ms() - began >= 1000) {
            kill(server->pid, SIGKILL);
            waitpid(server->pid, NULL, 0);
            killed = 1;
            break;
        }
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    atomic_store(&g_last_stop_ms, now_ms() - began);
    atomic_store(&g_last_stop_killed, killed);
    pthread_join(server->reader, NULL);
    close(server->from_server);
    pthread_mutex_destroy(&server->write_mutex);
    free(server);
}

static int fixture_handles(EditorLspServer* server, const char* ext) {
    (void)server;
    return strcmp(ext, "cpp") == 0 || strcmp(ext, "h") == 0 || strcmp(ext, "hpp") == 0;
}

static void fixture_open(EditorLspServer* server, const char* path, const char* language, const char* text,
                         size_t len) {
    atomic_fetch_add(&g_opens, 1);
    send_document(server, "textDocument/didOpen", path, language != NULL ? language : "", text, len);
}

static void fixture_change(EditorLspServer* server, const char* path, const char* text, size_t len) {
    atomic_fetch_add(&g_changes, 1);
    send_document(server, "textDocument/didChange", path, NULL, text, len);
}

static void fixture_close(EditorLspServer* server, const char* path) {
    atomic_fetch_add(&g_closes, 1);
    send_document(server, "textDocument/didClose", path, NULL, NULL, 0);
}

static int fixture_project_config(const EditorProjectConfigRequest* request) {
    (void)request;
    return atomic_load(&g_project_code);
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
