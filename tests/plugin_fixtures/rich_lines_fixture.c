/* A rich-format plug-in of a line-based format (".lines": UTF-8 text, one
 * paragraph a line, each line ended by LF), with a real recovery channel.
 *
 * rich_read gives the file as plain text. rich_write takes the paragraphs of
 * the document's HTML (the text of each <p>, <h1>..<h6> and <li>, tags
 * stripped and the common entities decoded) and writes them as lines.
 *
 * recovery_diff compares the base's lines with the document's and writes a
 * patch:
 *   "LINES1\n", then per hunk "@ <old start> <old count> <new count>\n",
 *   the old lines each as "-<line>\n", the new lines each as "+<line>\n".
 * A hunk keeps one unchanged line on each side where there is one, so that
 * every hunk names lines it expects. recovery_apply looks for each hunk's old
 * lines at its position (shifted by the hunks before it), else at the
 * nearest place after the previous hunk; a hunk found nowhere gives
 * EDITOR_ERR_PATCH_MISMATCH with its index (from 1), a malformed patch
 * EDITOR_ERR_FAILED. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "editor_plugin_api.h"

typedef struct {
    const char* at;
    size_t len;
} Line;

typedef struct {
    Line* items;
    size_t count;
    size_t capacity;
} Lines;

typedef struct {
    char* data;
    size_t size;
    size_t capacity;
} Bytes;

static int push_line(Lines* lines, const char* at, size_t len) {
    if (lines->count == lines->capacity) {
        size_t capacity = lines->capacity ? lines->capacity * 2 : 64;
        Line* grown = (Line*)realloc(lines->items, capacity * sizeof(Line));
        if (grown == NULL) return 0;
        lines->items = grown;
        lines->capacity = capacity;
    }
    lines->items[lines->count].at = at;
    lines->items[lines->count].len = len;
    ++lines->count;
    return 1;
}

static int append(Bytes* out, const void* bytes, size_t n) {
    if (out->size + n > out->capacity) {
        size_t capacity = out->capacity ? out->capacity : 256;
        while (capacity < out->size + n) capacity *= 2;
        char* grown = (char*)realloc(out->data, capacity);
        if (grown == NULL) return 0;
        out->data = grown;
        out->capacity = capacity;
    }
    if (n > 0) memcpy(out->data + out->size, bytes, n);
    out->size += n;
    return 1;
}

static int append_number(Bytes* out, size_t value) {
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    char text[24];
    for (size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    return append(out, text, n);
}

/* The lines of `text`: LF (or CR LF) ends a line; a last line without an end
 * counts, an empty remainder after the last end does not. */
static int split_lines(const char* text, size_t len, Lines* lines) {
    size_t start = 0;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] != '\n') continue;
        size_t end = i;
        if (end > start && text[end - 1] == '\r') --end;
        if (!push_line(lines, text + start, end - start)) return 0;
        start = i + 1;
    }
    if (start < len) return push_line(lines, text + start, len - start);
    return 1;
}

static int starts_with(const char* at, const char* end, const char* prefix) {
    const size_t n = strlen(prefix);
    return (size_t)(end - at) >= n && memcmp(at, prefix, n) == 0;
}

static int starts_with_nocase(const char* at, const char* end, const char* prefix) {
    const size_t n = strlen(prefix);
    if ((size_t)(end - at) < n) return 0;
    for (size_t i = 0; i < n; ++i) {
        char c = at[i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != prefix[i]) return 0;
    }
    return 1;
}

/* Whether the tag at `at` ('<' first) opens or closes a paragraph. */
static int is_block_tag(const char* at, const char* end, int closing) {
    const char* name = at + 1 + (closing ? 1 : 0);
    if (name >= end) return 0;
    const char* after;
    if (starts_with_nocase(name, end, "li")) {
        after = name + 2;
    } else if (*name == 'p' || *name == 'P') {
        after = name + 1;
    } else if ((*name == 'h' || *name == 'H') && name + 1 < end && name[1] >= '1' && name[1] <= '6') {
        after = name + 2;
    } else {
        return 0;
    }
    return after < end && (*after == '>' || *after == ' ' || *after == '/');
}

static int append_utf8(Bytes* out, unsigned long code) {
    char bytes[4];
    size_t n;
    if (code < 0x80) {
        bytes[0] = (char)code;
        n = 1;
    } else if (code < 0x800) {
        bytes[0] = (char)(0xC0 | (code >> 6));
        bytes[1] = (char)(0x80 | (code & 0x3F));
        n = 2;
    } else if (code < 0x10000) {
        bytes[0] = (char)(0xE0 | (code >> 12));
        bytes[1] = (char)(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = (char)(0x80 | (code & 0x3F));
        n = 3;
    } else {
        bytes[0] = (char)(0xF0 | (code >> 18));
        bytes[1] = (char)(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = (char)(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = (char)(0x80 | (code & 0x3F));
        n = 4;
    }
    return append(out, bytes, n);
}

/* The paragraphs of `html` as lines, each ended by LF, into `out`. */
static int html_to_lines(const char* html, size_t len, Bytes* out) {
    const char* at = html;
    const char* end = html + len;
    for (const char* p = html; p + 5 <= end; ++p) {
        if (starts_with_nocase(p, end, "<body")) {
            at = p;
            break;
        }
    }
    int in_block = 0;
    while (at < end) {
        if (*at == '<') {
            const char* close = memchr(at, '>', (size_t)(end - at));
            if (close == NULL) break;
            if (is_block_tag(at, end, 0)) {
                in_block = 1;
            } else if (at + 1 < end && at[1] == '/' && is_block_tag(at, end, 1)) {
                if (in_block && !append(out, "\n", 1)) return 0;
                in_block = 0;
            }
            at = close + 1;
            continue;
        }
        if (!in_block) {
            ++at;
            continue;
        }
        if (*at == '&') {
            const char* semi = memchr(at, ';', (size_t)(end - at) < 12 ? (size_t)(end - at) : 12);
            if (semi != NULL) {
                int ok = 1;
                if (starts_with(at, end, "&amp;")) ok = append(out, "&", 1);
                else if (starts_with(at, end, "&lt;")) ok = append(out, "<", 1);
                else if (starts_with(at, end, "&gt;")) ok = append(out, ">", 1);
                else if (starts_with(at, end, "&quot;")) ok = append(out, "\"", 1);
                else if (starts_with(at, end, "&nbsp;")) ok = append_utf8(out, 0xA0);
                else if (at + 2 < semi && at[1] == '#') {
                    unsigned long code = 0;
                    const int hex = at[2] == 'x' || at[2] == 'X';
                    for (const char* d = at + (hex ? 3 : 2); d < semi; ++d) {
                        const char c = *d;
                        const int digit = c >= '0' && c <= '9'   ? c - '0'
                                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                        : -1;
                        if (digit < 0 || code > 0x10FFFF) break;
                        code = code * (hex ? 16 : 10) + (unsigned long)digit;
                    }
                    ok = append_utf8(out, code);
                } else {
                    ok = append(out, at, (size_t)(semi - at + 1));
                }
                if (!ok) return 0;
                at = semi + 1;
                continue;
            }
        }
        if (*at != '\n' && !append(out, at, 1)) return 0;
        ++at;
    }
    return 1;
}

static void bytes_free(EditorBuffer* buffer) {
    free(buffer->data);
    memset(buffer, 0, sizeof *buffer);
}

static void result_free(EditorRichResult* result) {
    free((void*)result->text);
    result->text = NULL;
    result->text_len = 0;
}

/* `text` as the plain result; the copy is owned by the result. */
static int give_plain(const char* text, size_t len, EditorRichResult* out) {
    memset(out, 0, sizeof *out);
    char* copy = (char*)malloc(len > 0 ? len : 1);
    if (copy == NULL) return EDITOR_ERR_NO_MEMORY;
    if (len > 0) memcpy(copy, text, len);
    /* The text ends without the last line's end: it would make one more,
     * empty paragraph. */
    if (len > 0 && copy[len - 1] == '\n') --len;
    out->kind = EDITOR_RICH_KIND_PLAIN;
    out->text = copy;
    out->text_len = len;
    out->free_result = result_free;
    return EDITOR_OK;
}

static int lines_rich_read(const unsigned char* data, size_t len, EditorRichResult* out) {
    if (out == NULL || (data == NULL && len > 0)) return EDITOR_ERR_INVALID;
    return give_plain((const char*)data, len, out);
}

static int lines_rich_write(const EditorRichDocument* doc, EditorBuffer* out) {
    if (doc == NULL || out == NULL) return EDITOR_ERR_INVALID;
    memset(out, 0, sizeof *out);
    Bytes text = {0};
    if (!html_to_lines(doc->html, (size_t)doc->html_size, &text)) {
        free(text.data);
        return EDITOR_ERR_NO_MEMORY;
    }
    out->data = (unsigned char*)text.data;
    out->size = text.size;
    out->capacity = text.capacity;
    out->free = bytes_free;
    return EDITOR_OK;
}

static int same_line(Line a, Line b) { return a.len == b.len && memcmp(a.at, b.at, a.len) == 0; }

static int put_hunk(Bytes* out, const Lines* old_lines, size_t old_start, size_t old_count, const Lines* new_lines,
                    size_t new_start, size_t new_count) {
    int ok = append(out, "@ ", 2) && append_number(out, old_start) && append(out, " ", 1) &&
             append_number(out, old_count) && append(out, " ", 1) && append_number(out, new_count) &&
             append(out, "\n", 1);
    for (size_t i = 0; ok && i < old_count; ++i) {
        const Line line = old_lines->items[old_start + i];
        ok = append(out, "-", 1) && append(out, line.at, line.len) && append(out, "\n", 1);
    }
    for (size_t i = 0; ok && i < new_count; ++i) {
        const Line line = new_lines->items[new_start + i];
        ok = append(out, "+", 1) && append(out, line.at, line.len) && append(out, "\n", 1);
    }
    return ok;
}

/* Hunks between old[a0, a1) and new[b0, b1) after the common ends are cut:
 * a longest common subsequence when the middle is small, else one hunk. */
static int diff_middle(Bytes* out, const Lines* a, size_t a0, size_t a1, const Lines* b, size_t b0, size_t b1) {
    const size_t n = a1 - a0;
    const size_t m = b1 - b0;
    if (n == 0 && m == 0) return 1;
    const size_t first = a0 > 0 ? 1 : 0;
    const size_t last = a1 < a->count ? 1 : 0;
    if (n * m > 4000000 || n == 0 || m == 0) {
        return put_hunk(out, a, a0 - first, n + first + last, b, b0 - first, m + first + last);
    }
    /* lcs[i][j]: the longest common run of a[a0+i..a1) and b[b0+j..b1). */
    uint32_t* lcs = (uint32_t*)calloc((n + 1) * (m + 1), sizeof(uint32_t));
    if (lcs == NULL) return 0;
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            uint32_t* cell = &lcs[i * (m + 1) + j];
            if (same_line(a->items[a0 + i], b->items[b0 + j])) {
                *cell = lcs[(i + 1) * (m + 1) + j + 1] + 1;
            } else {
                const uint32_t down = lcs[(i + 1) * (m + 1) + j];
                const uint32_t right = lcs[i * (m + 1) + j + 1];
                *cell = down > right ? down : right;
            }
        }
    }
    int ok = 1;
    size_t i = 0, j = 0;
    while (ok && (i < n || j < m)) {
        if (i < n && j < m && same_line(a->items[a0 + i], b->items[b0 + j])) {
            ++i;
            ++j;
            continue;
        }
        const size_t hi = i, hj = j;
        for (;;) {
            while ((i < n || j < m) && !(i < n && j < m && same_line(a->items[a0 + i], b->items[b0 + j]))) {
                if (j >= m || (i < n && lcs[(i + 1) * (m + 1) + j] >= lcs[i * (m + 1) + j + 1])) ++i;
                else ++j;
            }
            /* Changes at most two unchanged lines apart share one hunk, so
             * that no line is the context of two hunks. */
            size_t run = 0;
            while (i + run < n && j + run < m && same_line(a->items[a0 + i + run], b->items[b0 + j + run])) ++run;
            if (run > 2 || (i + run >= n && j + run >= m)) break;
            i += run;
            j += run;
        }
        /* One unchanged line on each side, where there is one. */
        const size_t before = a0 + hi > 0 ? 1 : 0;
        const size_t after = a0 + i < a->count ? 1 : 0;
        ok = put_hunk(out, a, a0 + hi - before, i - hi + before + after, b, b0 + hj - before,
                      j - hj + before + after);
    }
    free(lcs);
    return ok;
}

static int lines_recovery_diff(const unsigned char* base, size_t base_len, const EditorRichDocument* doc,
                               EditorBuffer* out) {
    if (doc == NULL || out == NULL || (base == NULL && base_len > 0)) return EDITOR_ERR_INVALID;
    memset(out, 0, sizeof *out);
    Bytes now = {0};
    Bytes patch = {0};
    Lines old_lines = {0};
    Lines new_lines = {0};
    int code = EDITOR_ERR_NO_MEMORY;
    if (html_to_lines(doc->html, (size_t)doc->html_size, &now) &&
        split_lines((const char*)base, base_len, &old_lines) && split_lines(now.data, now.size, &new_lines) &&
        append(&patch, "LINES1\n", 7)) {
        size_t head = 0;
        while (head < old_lines.count && head < new_lines.count &&
               same_line(old_lines.items[head], new_lines.items[head]))
            ++head;
        size_t tail = 0;
        while (tail < old_lines.count - head && tail < new_lines.count - head &&
               same_line(old_lines.items[old_lines.count - 1 - tail], new_lines.items[new_lines.count - 1 - tail]))
            ++tail;
        if (diff_middle(&patch, &old_lines, head, old_lines.count - tail, &new_lines, head, new_lines.count - tail))
            code = EDITOR_OK;
    }
    free(now.data);
    free(old_lines.items);
    free(new_lines.items);
    if (code != EDITOR_OK) {
        free(patch.data);
        return code;
    }
    out->data = (unsigned char*)patch.data;
    out->size = patch.size;
    out->capacity = patch.capacity;
    out->free = bytes_free;
    return EDITOR_OK;
}

/* Reads a decimal number and the character after it; 0 on malformed text. */
static int read_number(const char** at, const char* end, size_t* value, char after) {
    const char* p = *at;
    size_t n = 0;
    if (p >= end || *p < '0' || *p > '9') return 0;
    while (p < end && *p >= '0' && *p <= '9') {
        if (n > (SIZE_MAX - 9) / 10) return 0;
        n = n * 10 + (size_t)(*p - '0');
        ++p;
    }
    if (p >= end || *p != after) return 0;
    *value = n;
    *at = p + 1;
    return 1;
}

/* Whether the old lines of a hunk (in `patch` from `olds`) stand in `base`
 * at `position`. */
static int fits_at(const Lines* base, size_t position, const Lines* olds) {
    if (position + olds->count > base->count) return 0;
    for (size_t i = 0; i < olds->count; ++i)
        if (!same_line(base->items[position + i], olds->items[i])) return 0;
    return 1;
}

static int lines_recovery_apply(const unsigned char* base, size_t base_len, const unsigned char* patch,
                                size_t patch_len, EditorRichResult* out, size_t* failed_hunk) {
    if (out == NULL || patch == NULL || failed_hunk == NULL || (base == NULL && base_len > 0))
        return EDITOR_ERR_INVALID;
    memset(out, 0, sizeof *out);
    *failed_hunk = 0;
    const char* at = (const char*)patch;
    const char* end = at + patch_len;
    if (!starts_with(at, end, "LINES1\n")) return EDITOR_ERR_FAILED;
    at += 7;
    Lines base_lines = {0};
    Lines olds = {0};
    Bytes result = {0};
    int code = EDITOR_ERR_NO_MEMORY;
    if (!split_lines((const char*)base, base_len, &base_lines)) goto done;
    size_t copied = 0; /* base lines before this point are in the result */
    long long shift = 0;
    size_t index = 0;
    code = EDITOR_ERR_FAILED;
    while (at < end) {
        ++index;
        size_t old_start, old_count, new_count;
        if (!starts_with(at, end, "@ ")) goto done;
        at += 2;
        if (!read_number(&at, end, &old_start, ' ') || !read_number(&at, end, &old_count, ' ') ||
            !read_number(&at, end, &new_count, '\n'))
            goto done;
        olds.count = 0;
        for (size_t i = 0; i < old_count; ++i) {
            if (at >= end || *at != '-') goto done;
            const char* line_end = memchr(at, '\n', (size_t)(end - at));
            if (line_end == NULL) goto done;
            if (!push_line(&olds, at + 1, (size_t)(line_end - at - 1))) {
                code = EDITOR_ERR_NO_MEMORY;
                goto done;
            }
            at = line_end + 1;
        }
        /* Where the old lines stand: at their place moved by the hunks
         * before, else the nearest place after the previous hunk. */
        const long long expected = (long long)old_start + shift;
        size_t found = SIZE_MAX;
        if (expected >= (long long)copied && fits_at(&base_lines, (size_t)expected, &olds)) {
            found = (size_t)expected;
        } else {
            size_t best_distance = SIZE_MAX;
            for (size_t p = copied; p + old_count <= base_lines.count; ++p) {
                const size_t distance = (long long)p > expected ? (size_t)((long long)p - expected)
                                                                : (size_t)(expected - (long long)p);
                if (distance < best_distance && fits_at(&base_lines, p, &olds)) {
                    found = p;
                    best_distance = distance;
                }
            }
        }
        if (found == SIZE_MAX) {
            *failed_hunk = index;
            code = EDITOR_ERR_PATCH_MISMATCH;
            goto done;
        }
        shift = (long long)found - (long long)old_start;
        for (; copied < found; ++copied) {
            const Line line = base_lines.items[copied];
            if (!append(&result, line.at, line.len) || !append(&result, "\n", 1)) {
                code = EDITOR_ERR_NO_MEMORY;
                goto done;
            }
        }
        for (size_t i = 0; i < new_count; ++i) {
            if (at >= end || *at != '+') goto done;
            const char* line_end = memchr(at, '\n', (size_t)(end - at));
            if (line_end == NULL) goto done;
            if (!append(&result, at + 1, (size_t)(line_end - at - 1)) || !append(&result, "\n", 1)) {
                code = EDITOR_ERR_NO_MEMORY;
                goto done;
            }
            at = line_end + 1;
        }
        copied = found + old_count;
        shift += (long long)new_count - (long long)old_count;
    }
    for (; copied < base_lines.count; ++copied) {
        const Line line = base_lines.items[copied];
        if (!append(&result, line.at, line.len) || !append(&result, "\n", 1)) {
            code = EDITOR_ERR_NO_MEMORY;
            goto done;
        }
    }
    code = give_plain(result.data, result.size, out);
done:
    free(base_lines.items);
    free(olds.items);
    free(result.data);
    return code;
}

static const char* const kRichExtensions[] = {"lines", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.rich_lines",
    .name = "Line document fixture",
    .capabilities = EDITOR_CAP_RICH_READER | EDITOR_CAP_RICH_WRITER | EDITOR_CAP_RECOVERY,
    .rich_extensions = kRichExtensions,
    .rich_read = lines_rich_read,
    .rich_write = lines_rich_write,
    .rich_features = EDITOR_RICH_FEATURES_NONE,
    .recovery_diff = lines_recovery_diff,
    .recovery_apply = lines_recovery_apply,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) { return &kInfo; }
