/* A language server for the language-server fixture plug-in: JSON-RPC with
 * Content-Length framing on standard input and output. It answers
 * "initialize" (positions in UTF-8 bytes) and "shutdown", and publishes for
 * every didOpen and didChange one error per line containing "ERROR", from
 * the line's first byte to its end (a CR before the line feed left out);
 * didClose publishes an empty list. "exit" or the end of its input ends it.
 *
 * It reads only the messages its plug-in writes, so the JSON handling is
 * small: a key is found by its quoted name followed by a colon, which cannot
 * occur inside a string value, where every quote is escaped.
 *
 * Options: --ignore-exit makes it deaf to "exit" and to the end of its input
 * (it then waits to be killed); --command NAME is only recorded by the plug-in
 * (the program name the host asked for). */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int g_ignore_exit = 0;

static void finish(void) {
    if (!g_ignore_exit) exit(0);
    for (;;) pause();
}

/* Reads one framed message; NULL at the end of the input. */
static char* read_message(size_t* out_len) {
    char line[256];
    size_t length = 0;
    int have_length = 0;
    for (;;) {
        if (fgets(line, sizeof line, stdin) == NULL) return NULL;
        if (strcmp(line, "\r\n") == 0 || strcmp(line, "\n") == 0) break;
        if (strncmp(line, "Content-Length:", 15) == 0) {
            length = strtoull(line + 15, NULL, 10);
            have_length = 1;
        }
    }
    if (!have_length) return NULL;
    char* body = malloc(length + 1);
    if (body == NULL) return NULL;
    if (fread(body, 1, length, stdin) != length) {
        free(body);
        return NULL;
    }
    body[length] = '\0';
    *out_len = length;
    return body;
}

static void write_message(const char* body, size_t len) {
    fprintf(stdout, "Content-Length: %zu\r\n\r\n", len);
    fwrite(body, 1, len, stdout);
    fflush(stdout);
}

/* Where the value of "key" starts (after the colon and spaces), or NULL. */
static const char* value_of(const char* body, const char* key) {
    char pattern[64];
    snprintf(pattern, sizeof pattern, "\"%s\":", key);
    const char* at = strstr(body, pattern);
    if (at == NULL) return NULL;
    at += strlen(pattern);
    while (*at == ' ') ++at;
    return at;
}

/* The raw (still escaped) text of a string value, between its quotes. */
static int raw_string(const char* value, const char** start, size_t* len) {
    if (value == NULL || *value != '"') return 0;
    const char* p = value + 1;
    while (*p != '\0' && *p != '"') p += (*p == '\\' && p[1] != '\0') ? 2 : 1;
    if (*p != '"') return 0;
    *start = value + 1;
    *len = (size_t)(p - value - 1);
    return 1;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Unescapes a string value; \u escapes are only written for code points
 * below 0x80 by the plug-in, so they become one byte. */
static char* unescape(const char* raw, size_t len, size_t* out_len) {
    char* out = malloc(len + 1);
    if (out == NULL) return NULL;
    size_t n = 0;
    for (size_t i = 0; i < len; ++i) {
        if (raw[i] != '\\' || i + 1 >= len) {
            out[n++] = raw[i];
            continue;
        }
        char c = raw[++i];
        switch (c) {
            case 'n': out[n++] = '\n'; break;
            case 'r': out[n++] = '\r'; break;
            case 't': out[n++] = '\t'; break;
            case 'b': out[n++] = '\b'; break;
            case 'f': out[n++] = '\f'; break;
            case 'u': {
                int code = 0;
                for (int k = 0; k < 4 && i + 1 < len; ++k) code = code * 16 + hex_digit(raw[++i]);
                out[n++] = (char)code;
                break;
            }
            default: out[n++] = c; break;
        }
    }
    out[n] = '\0';
    *out_len = n;
    return out;
}

static void reply(long id, const char* result) {
    char body[512];
    int len = snprintf(body, sizeof body, "{\"jsonrpc\":\"2.0\",\"id\":%ld,\"result\":%s}", id, result);
    write_message(body, (size_t)len);
}

static void publish(const char* uri, size_t uri_len, const char* text, size_t text_len) {
    size_t capacity = 256 + uri_len, used = 0;
    char* body = malloc(capacity);
    if (body == NULL) return;
    used += (size_t)snprintf(body, capacity,
                             "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":\"");
    memcpy(body + used, uri, uri_len);
    used += uri_len;
    used += (size_t)snprintf(body + used, capacity - used, "\",\"diagnostics\":[");
    size_t line = 0, start = 0, count = 0;
    for (size_t i = 0; text != NULL && i <= text_len; ++i) {
        if (i < text_len && text[i] != '\n') continue;
        size_t end = i;
        if (end > start && text[end - 1] == '\r') --end;
        int found = 0;
        for (size_t k = start; k + 5 <= end && !found; ++k) found = memcmp(text + k, "ERROR", 5) == 0;
        if (found) {
            char item[256];
            int n = snprintf(item, sizeof item,
                             "%s{\"range\":{\"start\":{\"line\":%zu,\"character\":0},\"end\":{\"line\":%zu,"
                             "\"character\":%zu}},\"severity\":1,\"message\":\"ERROR\"}",
                             count > 0 ? "," : "", line, line, end - start);
            if (used + (size_t)n + 8 > capacity) {
                capacity = (capacity + (size_t)n) * 2;
                char* grown = realloc(body, capacity);
                if (grown == NULL) {
                    free(body);
                    return;
                }
                body = grown;
            }
            memcpy(body + used, item, (size_t)n);
            used += (size_t)n;
            ++count;
        }
        ++line;
        start = i + 1;
    }
    if (used + 8 > capacity) {
        char* grown = realloc(body, capacity + 8);
        if (grown == NULL) {
            free(body);
            return;
        }
        body = grown;
    }
    memcpy(body + used, "]}}", 3);
    used += 3;
    write_message(body, used);
    free(body);
}

static void handle(const char* body) {
    const char* method_start = NULL;
    size_t method_len = 0;
    if (!raw_string(value_of(body, "method"), &method_start, &method_len)) return;
    const char* id_value = value_of(body, "id");
    const long id = id_value != NULL ? strtol(id_value, NULL, 10) : -1;
#define IS(name) (method_len == strlen(name) && memcmp(method_start, name, method_len) == 0)
    if (IS("initialize")) {
        reply(id, "{\"capabilities\":{\"textDocumentSync\":1,\"positionEncoding\":\"utf-8\"}}");
    } else if (IS("shutdown")) {
        reply(id, "null");
    } else if (IS("exit")) {
        finish();
    } else if (IS("textDocument/didOpen") || IS("textDocument/didChange") || IS("textDocument/didClose")) {
        const char* uri = NULL;
        size_t uri_len = 0;
        if (!raw_string(value_of(body, "uri"), &uri, &uri_len)) return;
        if (IS("textDocument/didClose")) {
            publish(uri, uri_len, NULL, 0);
            return;
        }
        const char* raw = NULL;
        size_t raw_len = 0;
        if (!raw_string(value_of(body, "text"), &raw, &raw_len)) return;
        size_t text_len = 0;
        char* text = unescape(raw, raw_len, &text_len);
        if (text == NULL) return;
        publish(uri, uri_len, text, text_len);
        free(text);
    }
#undef IS
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--ignore-exit") == 0) g_ignore_exit = 1;
    }
    signal(SIGPIPE, SIG_IGN);
    for (;;) {
        size_t len = 0;
        char* body = read_message(&len);
        if (body == NULL) finish();
        handle(body);
        free(body);
    }
}
