/* A version-control provider for the host's tests that runs the real git
 * program. Every call starts git with an argument vector (never a shell),
 * "-C" the folder, "--literal-pathspecs" and "--" before each path, and reads
 * its NUL-separated output. Entries keep no mutable global state, so they may
 * run at once on any threads; every output is allocated here and released
 * only through this plug-in's free entries.
 *
 * Every version-control entry works: status and branch; stage
 * ("add -A"), unstage ("restore --staged", or "rm --cached" before the
 * first commit), commit (message on standard input, after checking the
 * committer identity and that something is staged), discard ("restore
 * --worktree"), ignore (one escaped, anchored line appended to the work
 * tree's .gitignore, never through a link); the side-by-side diff of one
 * axis parsed from "git diff" with its hunks, and one hunk of it sent to
 * "git apply"; line hunks and peek of a text against HEAD through
 * "git diff --no-index -U0" of two private temporary files.
 *
 * Switches, read from the environment at each call:
 *   ZUN_VCS_FIXTURE_LOG       a file that gets one line per call:
 *                             "<entry> <thread id> <result>"
 *   ZUN_VCS_FIXTURE_DELAY_MS  milliseconds vcs_status sleeps before git runs
 *   ZUN_VCS_FIXTURE_SPANS     a file that gets "<entry> <thread id> <start us>
 *                             <end us>" for stage and line-hunk calls
 *   ZUN_VCS_FIXTURE_FAIL_DISCARD  paths holding this text fail to discard
 *   ZUN_VCS_FIXTURE_LABEL     the revision label, cut to 16 bytes, no NUL
 * Build switch: VCS_NULL_STATUS leaves vcs_status and vcs_free_status null. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "editor_plugin_api.h"

extern char** environ;

#ifndef FIXTURE_ID
#define FIXTURE_ID "org.zun.test.git_vcs"
#endif

static void log_call(const char* entry, int result) {
    const char* file = getenv("ZUN_VCS_FIXTURE_LOG");
    if (file == NULL || file[0] == '\0') return;
    char line[128];
    const int n = snprintf(line, sizeof line, "%s %ld %d\n", entry, (long)syscall(SYS_gettid), result);
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (n > 0) (void)!write(fd, line, (size_t)n); /* one write: lines of concurrent calls never mix */
    close(fd);
}

/* A growing byte buffer. */
typedef struct Bytes {
    char* data;
    size_t size;
    size_t capacity;
} Bytes;

static int bytes_append(Bytes* bytes, const char* data, size_t len) {
    if (bytes->size + len + 1 > bytes->capacity) {
        size_t capacity = bytes->capacity == 0 ? 4096 : bytes->capacity;
        while (capacity < bytes->size + len + 1) capacity *= 2;
        char* grown = realloc(bytes->data, capacity);
        if (grown == NULL) return -1;
        bytes->data = grown;
        bytes->capacity = capacity;
    }
    memcpy(bytes->data + bytes->size, data, len);
    bytes->size += len;
    bytes->data[bytes->size] = '\0';
    return 0;
}

/* The process environment with GIT_OPTIONAL_LOCKS=0 in place of any value it
 * had; freed with free() (the strings stay borrowed). */
static char** environment_without_locks(void) {
    size_t count = 0;
    while (environ[count] != NULL) ++count;
    char** env = calloc(count + 2, sizeof *env);
    if (env == NULL) return NULL;
    size_t out = 0;
    for (size_t i = 0; i < count; ++i) {
        if (strncmp(environ[i], "GIT_OPTIONAL_LOCKS=", 19) != 0) env[out++] = environ[i];
    }
    env[out++] = (char*)"GIT_OPTIONAL_LOCKS=0";
    env[out] = NULL;
    return env;
}

/* A private temporary file holding `len` bytes of `data`, already unlinked
 * (`keep_name` NULL) or named in `keep_name` (PATH_MAX bytes) for the caller
 * to unlink; its descriptor, or -1. */
static int private_temp_file(const char* data, size_t len, char* keep_name) {
    const char* tmp = getenv("TMPDIR");
    char name[4096];
    snprintf(name, sizeof name, "%s/zun-vcs-XXXXXX", tmp != NULL && tmp[0] == '/' ? tmp : "/tmp");
    const int fd = mkostemp(name, O_CLOEXEC); /* 0600 */
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < len) {
        const ssize_t n = write(fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            unlink(name);
            return -1;
        }
        done += (size_t)n;
    }
    if (keep_name != NULL) {
        strcpy(keep_name, name);
    } else {
        unlink(name);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

/* Runs git with `args` (NULL-terminated, without the program name) in
 * `folder`, with `input` (NULL: nothing) on its standard input; its standard
 * output goes to `out` (which the caller frees), its standard error nowhere.
 * Returns git's exit code, or -1 when it could not be started or did not
 * exit normally. */
static int run_git_with_input(const char* folder, const char* const* args, int no_locks, const char* input,
                              size_t input_len, Bytes* out) {
    const char* argv[40];
    size_t argc = 0;
    argv[argc++] = "git";
    argv[argc++] = "--literal-pathspecs";
    argv[argc++] = "-c";
    argv[argc++] = "core.quotepath=false";
    argv[argc++] = "-C";
    argv[argc++] = folder;
    for (size_t i = 0; args[i] != NULL && argc < 39; ++i) argv[argc++] = args[i];
    argv[argc] = NULL;

    const int input_fd = input != NULL ? private_temp_file(input, input_len, NULL) : -1;
    if (input != NULL && input_fd < 0) return -1;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        if (input_fd >= 0) close(input_fd);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char** env = no_locks ? environment_without_locks() : NULL;
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "git", &actions, NULL, (char* const*)argv, env != NULL ? env : environ);
    posix_spawn_file_actions_destroy(&actions);
    free(env);
    close(pipe_fds[1]);
    if (input_fd >= 0) close(input_fd);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return -1;
    }
    char chunk[65536];
    int failed = 0;
    for (;;) {
        const ssize_t n = read(pipe_fds[0], chunk, sizeof chunk);
        if (n > 0) {
            if (!failed && bytes_append(out, chunk, (size_t)n) != 0) failed = 1;
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failed || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

static int run_git(const char* folder, const char* const* args, int no_locks, Bytes* out) {
    return run_git_with_input(folder, args, no_locks, NULL, 0, out);
}

/* One status letter of git's porcelain output as a host status code. */
static uint32_t code_of(char letter) {
    switch (letter) {
        case 'M':
        case 'T':
            return EDITOR_VCS_STATUS_MODIFIED;
        case 'A':
        case 'R':
        case 'C':
            return EDITOR_VCS_STATUS_ADDED;
        case 'D':
            return EDITOR_VCS_STATUS_DELETED;
        default:
            return EDITOR_VCS_STATUS_NONE;
    }
}

/* The path after the `fields`-th space of a record, or NULL. */
static const char* after_fields(const char* record, int fields) {
    const char* at = record;
    for (int i = 0; i < fields; ++i) {
        at = strchr(at, ' ');
        if (at == NULL) return NULL;
        ++at;
    }
    return at;
}

typedef struct ChangeArray {
    EditorVcsChange* items;
    size_t count;
    size_t capacity;
} ChangeArray;

static int add_change(ChangeArray* changes, const char* path, uint32_t index_status, uint32_t worktree_status) {
    if (changes->count == changes->capacity) {
        const size_t capacity = changes->capacity == 0 ? 64 : changes->capacity * 2;
        EditorVcsChange* grown = realloc(changes->items, capacity * sizeof *grown);
        if (grown == NULL) return -1;
        changes->items = grown;
        changes->capacity = capacity;
    }
    char* copy = strdup(path);
    if (copy == NULL) return -1;
    changes->items[changes->count].path = copy;
    changes->items[changes->count].index_status = index_status;
    changes->items[changes->count].worktree_status = worktree_status;
    ++changes->count;
    return 0;
}

static void free_changes(EditorVcsChange* items, size_t count) {
    for (size_t i = 0; i < count; ++i) free((char*)items[i].path);
    free(items);
}

/* Turns "status --porcelain=v2 -z" output into changes: a rename or copy
 * gives its new path as added and, for a rename, its old path as deleted; an
 * unmerged path is "!" on both sides; an untracked one is untracked in the
 * working tree only. */
static int parse_porcelain(const Bytes* output, ChangeArray* changes) {
    size_t at = 0;
    while (at < output->size) {
        const char* record = output->data + at;
        const size_t len = strlen(record);
        at += len + 1;
        if (len < 2) continue;
        const char kind = record[0];
        int rc = 0;
        if (kind == '1' || kind == '2') {
            const char* path = after_fields(record, kind == '1' ? 8 : 9);
            if (path == NULL) continue;
            rc = add_change(changes, path, code_of(record[2]), code_of(record[3]));
            if (kind == '2' && at < output->size) {
                const char* original = output->data + at;
                at += strlen(original) + 1;
                if (rc == 0 && record[2] == 'R')
                    rc = add_change(changes, original, EDITOR_VCS_STATUS_DELETED, EDITOR_VCS_STATUS_NONE);
            }
        } else if (kind == 'u') {
            const char* path = after_fields(record, 10);
            if (path == NULL) continue;
            rc = add_change(changes, path, EDITOR_VCS_STATUS_OTHER, EDITOR_VCS_STATUS_OTHER);
        } else if (kind == '?') {
            rc = add_change(changes, record + 2, EDITOR_VCS_STATUS_NONE, EDITOR_VCS_STATUS_UNTRACKED);
        }
        if (rc != 0) return -1;
    }
    return 0;
}

static void sleep_ms(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

static int git_status(const char* folder, EditorVcsChangeList** out) {
    if (folder == NULL || out == NULL) return EDITOR_ERR_INVALID;
    *out = NULL;
    const char* delay = getenv("ZUN_VCS_FIXTURE_DELAY_MS");
    if (delay != NULL && atol(delay) > 0) sleep_ms(atol(delay));

    static const char* const status_args[] = {"status", "--porcelain=v2", "-z", "--untracked-files=all", NULL};
    Bytes output = {0};
    const int exit_code = run_git(folder, status_args, 1, &output);
    if (exit_code != 0) {
        free(output.data);
        return EDITOR_ERR_FAILED;
    }
    ChangeArray changes = {0};
    const int parsed = parse_porcelain(&output, &changes);
    free(output.data);
    EditorVcsChangeList* list = parsed == 0 ? malloc(sizeof *list) : NULL;
    if (list == NULL) {
        free_changes(changes.items, changes.count);
        return EDITOR_ERR_NO_MEMORY;
    }
    list->items = changes.items;
    list->count = changes.count;
    *out = list;
    return EDITOR_OK;
}

__attribute__((unused)) static int vcs_status(const char* folder, EditorVcsChangeList** out) {
    const int result = git_status(folder, out);
    log_call("vcs_status", result);
    return result;
}

__attribute__((unused)) static void vcs_free_status(EditorVcsChangeList* list) {
    if (list == NULL) return;
    free_changes((EditorVcsChange*)list->items, (size_t)list->count);
    free(list);
}

static void free_buffer(EditorBuffer* buffer) {
    free(buffer->data);
    buffer->data = NULL;
    buffer->size = 0;
    buffer->capacity = 0;
}

/* The current branch; an unborn branch by its name, a detached HEAD by its
 * short hash. */
static int git_branch(const char* where, EditorBuffer* out) {
    if (where == NULL || out == NULL) return EDITOR_ERR_INVALID;
    /* a file's branch is its folder's */
    struct stat info;
    char* owned = NULL;
    if (stat(where, &info) == 0 && !S_ISDIR(info.st_mode) && strrchr(where, '/') != NULL) {
        const char* slash = strrchr(where, '/');
        owned = strndup(where, slash == where ? 1 : (size_t)(slash - where));
        if (owned == NULL) return EDITOR_ERR_NO_MEMORY;
    }
    const char* folder = owned != NULL ? owned : where;
    static const char* const symbolic[] = {"symbolic-ref", "--short", "-q", "HEAD", NULL};
    static const char* const detached[] = {"rev-parse", "--short", "HEAD", NULL};
    Bytes name = {0};
    int exit_code = run_git(folder, symbolic, 1, &name);
    if (exit_code != 0 || name.size == 0) {
        name.size = 0;
        exit_code = run_git(folder, detached, 1, &name);
    }
    free(owned);
    while (name.size > 0 && (name.data[name.size - 1] == '\n' || name.data[name.size - 1] == '\r')) --name.size;
    if (exit_code != 0 || name.size == 0) {
        free(name.data);
        return EDITOR_ERR_FAILED;
    }
    name.data[name.size] = '\0';
    out->data = (unsigned char*)name.data;
    out->size = name.size + 1;
    out->capacity = name.capacity;
    out->free = free_buffer;
    return EDITOR_OK;
}

static int vcs_branch(const char* folder, EditorBuffer* out) {
    const int result = git_branch(folder, out);
    log_call("vcs_branch", result);
    return result;
}

/* The status of one file: its working-tree side when it has one, else its
 * staged side, 0 for a clean tracked file. A path that names nothing git
 * knows and nothing on disk is a failure. */
static int git_file_status(const char* path, int* out_status) {
    if (path == NULL || out_status == NULL || path[0] != '/') return EDITOR_ERR_INVALID;
    *out_status = EDITOR_VCS_STATUS_NONE;
    const char* slash = strrchr(path, '/');
    const size_t folder_len = slash == path ? 1 : (size_t)(slash - path);
    char* folder = strndup(path, folder_len);
    if (folder == NULL) return EDITOR_ERR_NO_MEMORY;
    const char* const args[] = {"status", "--porcelain=v2", "-z", "--untracked-files=all", "--", slash + 1, NULL};
    Bytes output = {0};
    const int exit_code = run_git(folder, args, 1, &output);
    free(folder);
    ChangeArray changes = {0};
    int result = EDITOR_ERR_FAILED;
    if (exit_code == 0 && parse_porcelain(&output, &changes) == 0) {
        struct stat info;
        if (changes.count > 0) {
            const EditorVcsChange* change = &changes.items[0];
            *out_status = (int)(change->worktree_status != 0 ? change->worktree_status : change->index_status);
            result = EDITOR_OK;
        } else if (lstat(path, &info) == 0) {
            result = EDITOR_OK;
        }
    }
    free_changes(changes.items, changes.count);
    free(output.data);
    return result;
}

static int vcs_file_status(const char* path, int* out_status) {
    const int result = git_file_status(path, out_status);
    log_call("vcs_file_status", result);
    return result;
}

/* Monotonic microseconds, for the span log. */
static long long now_us(void) {
    struct timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    return (long long)at.tv_sec * 1000000LL + at.tv_nsec / 1000;
}

/* One line "<entry> <thread id> <start us> <end us>" in ZUN_VCS_FIXTURE_SPANS,
 * so that tests see which calls ran at the same time. */
static void log_span(const char* entry, long long start_us) {
    const char* file = getenv("ZUN_VCS_FIXTURE_SPANS");
    if (file == NULL || file[0] == '\0') return;
    char line[160];
    const int n = snprintf(line, sizeof line, "%s %ld %lld %lld\n", entry, (long)syscall(SYS_gettid), start_us, now_us());
    const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (n > 0) (void)!write(fd, line, (size_t)n);
    close(fd);
}

/* The folder and the name of an absolute path; the folder is allocated. */
static char* split_path(const char* path, const char** name) {
    if (path == NULL || path[0] != '/') return NULL;
    const char* slash = strrchr(path, '/');
    *name = slash + 1;
    if ((*name)[0] == '\0') return NULL;
    return strndup(path, slash == path ? 1 : (size_t)(slash - path));
}

/* Runs git on the one file at `path`: `before` then "--" and the name. */
static int run_on_file(const char* path, const char* const* before, Bytes* out) {
    const char* name = NULL;
    char* folder = split_path(path, &name);
    if (folder == NULL) return -1;
    const char* args[24];
    size_t n = 0;
    for (size_t i = 0; before[i] != NULL && n < 20; ++i) args[n++] = before[i];
    args[n++] = "--";
    args[n++] = name;
    args[n] = NULL;
    const int exit_code = run_git(folder, args, 0, out);
    free(folder);
    return exit_code;
}

static int simple_on_file(const char* path, const char* const* before) {
    Bytes out = {0};
    const int exit_code = run_on_file(path, before, &out);
    free(out.data);
    return exit_code == 0 ? EDITOR_OK : EDITOR_ERR_FAILED;
}

/* The output of git with its line ends trimmed, or NULL. */
static char* git_line(const char* folder, const char* const* args) {
    Bytes out = {0};
    if (run_git(folder, args, 1, &out) != 0 || out.size == 0) {
        free(out.data);
        return NULL;
    }
    while (out.size > 0 && (out.data[out.size - 1] == '\n' || out.data[out.size - 1] == '\r')) --out.size;
    out.data[out.size] = '\0';
    return out.data;
}

static int has_head(const char* folder) {
    static const char* const args[] = {"rev-parse", "--verify", "-q", "HEAD", NULL};
    Bytes out = {0};
    const int exit_code = run_git(folder, args, 1, &out);
    free(out.data);
    return exit_code == 0;
}

/* The short hash of HEAD as a 16-byte label (empty when unborn);
 * ZUN_VCS_FIXTURE_LABEL replaces it, cut to 16 bytes with no NUL. */
static void head_label(const char* folder, char label[16]) {
    memset(label, 0, 16);
    const char* forced = getenv("ZUN_VCS_FIXTURE_LABEL");
    if (forced != NULL && forced[0] != '\0') {
        const size_t len = strlen(forced);
        memcpy(label, forced, len < 16 ? len : 16);
        return;
    }
    static const char* const args[] = {"rev-parse", "--short", "HEAD", NULL};
    char* hash = git_line(folder, args);
    if (hash == NULL) return;
    const size_t len = strlen(hash);
    memcpy(label, hash, len < 16 ? len : 16);
    free(hash);
}

static int vcs_stage(const char* path) {
    const long long start = now_us();
    static const char* const args[] = {"add", "-A", NULL};
    const int result = simple_on_file(path, args);
    log_call("vcs_stage", result);
    log_span("vcs_stage", start);
    return result;
}

/* Out of the index again; before the first commit there is nothing to
 * restore from, so the path is only dropped from the index. */
static int vcs_unstage(const char* path) {
    const char* name = NULL;
    char* folder = split_path(path, &name);
    int result = EDITOR_ERR_INVALID;
    if (folder != NULL) {
        static const char* const restore[] = {"restore", "--staged", NULL};
        static const char* const drop[] = {"rm", "--cached", "-q", NULL};
        result = simple_on_file(path, has_head(folder) ? restore : drop);
        free(folder);
    }
    log_call("vcs_unstage", result);
    return result;
}

/* ZUN_VCS_FIXTURE_FAIL_DISCARD: a text whose paths fail to discard. */
static int vcs_discard(const char* path) {
    const char* fail = getenv("ZUN_VCS_FIXTURE_FAIL_DISCARD");
    int result = EDITOR_ERR_FAILED;
    if (path != NULL && (fail == NULL || fail[0] == '\0' || strstr(path, fail) == NULL)) {
        static const char* const args[] = {"restore", "--worktree", NULL};
        result = simple_on_file(path, args);
    }
    log_call("vcs_discard", result);
    return result;
}

static int git_commit(const char* root, const char* message) {
    if (root == NULL || message == NULL) return EDITOR_ERR_INVALID;
    static const char* const committer[] = {"-c", "user.useConfigOnly=true", "var", "GIT_COMMITTER_IDENT", NULL};
    static const char* const author[] = {"-c", "user.useConfigOnly=true", "var", "GIT_AUTHOR_IDENT", NULL};
    Bytes out = {0};
    int exit_code = run_git(root, committer, 1, &out);
    if (exit_code == 0) {
        out.size = 0;
        exit_code = run_git(root, author, 1, &out);
    }
    free(out.data);
    if (exit_code != 0) return EDITOR_ERR_NO_IDENTITY;
    static const char* const staged[] = {"diff", "--cached", "--quiet", NULL};
    Bytes quiet = {0};
    exit_code = run_git(root, staged, 1, &quiet);
    free(quiet.data);
    if (exit_code == 0) return EDITOR_ERR_NOTHING_STAGED;
    if (exit_code != 1) return EDITOR_ERR_FAILED;
    static const char* const commit[] = {"-c", "user.useConfigOnly=true", "commit", "-q", "-F", "-", NULL};
    Bytes done = {0};
    exit_code = run_git_with_input(root, commit, 0, message, strlen(message), &done);
    free(done.data);
    return exit_code == 0 ? EDITOR_OK : EDITOR_ERR_FAILED;
}

static int vcs_commit(const char* root, const char* message) {
    const int result = git_commit(root, message);
    log_call("vcs_commit", result);
    return result;
}

/* `rel` as one anchored ignore line that matches it alone: the wildcard and
 * escape characters and the trailing spaces escaped. NULL for a name that
 * no line can hold (a line break in it). */
static char* ignore_line(const char* rel) {
    const size_t len = strlen(rel);
    size_t trailing = len;
    while (trailing > 0 && rel[trailing - 1] == ' ') --trailing;
    char* line = malloc(2 * len + 3);
    if (line == NULL) return NULL;
    size_t n = 0;
    line[n++] = '/';
    for (size_t i = 0; i < len; ++i) {
        const char c = rel[i];
        if (c == '\n' || c == '\r') {
            free(line);
            return NULL;
        }
        if (c == '*' || c == '?' || c == '[' || c == '\\' || (c == ' ' && i >= trailing)) line[n++] = '\\';
        line[n++] = c;
    }
    line[n++] = '\n';
    line[n] = '\0';
    return line;
}

/* Appends the file's line to the work tree's .gitignore, never through a
 * link and never into anything but a regular file. */
static int git_ignore(const char* path) {
    const char* name = NULL;
    char* folder = split_path(path, &name);
    if (folder == NULL) return EDITOR_ERR_INVALID;
    static const char* const top_args[] = {"rev-parse", "--show-toplevel", NULL};
    char* top = git_line(folder, top_args);
    char* real_folder = realpath(folder, NULL);
    free(folder);
    int result = EDITOR_ERR_FAILED;
    char* rel = NULL;
    if (top != NULL && real_folder != NULL) {
        const size_t top_len = strlen(top);
        if (strcmp(real_folder, top) == 0) {
            rel = strdup(name);
        } else if (strncmp(real_folder, top, top_len) == 0 && real_folder[top_len] == '/') {
            const char* below = real_folder + top_len + 1;
            rel = malloc(strlen(below) + strlen(name) + 2);
            if (rel != NULL) sprintf(rel, "%s/%s", below, name);
        }
    }
    char* line = rel != NULL ? ignore_line(rel) : NULL;
    if (line != NULL) {
        char* file = malloc(strlen(top) + sizeof "/.gitignore");
        if (file != NULL) {
            sprintf(file, "%s/.gitignore", top);
            const int fd = open(file, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
            struct stat info;
            if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
                char last = '\n';
                if (info.st_size > 0 && pread(fd, &last, 1, info.st_size - 1) != 1) last = '\n';
                Bytes text = {0};
                if ((last == '\n' || bytes_append(&text, "\n", 1) == 0) &&
                    bytes_append(&text, line, strlen(line)) == 0 &&
                    write(fd, text.data, text.size) == (ssize_t)text.size)
                    result = EDITOR_OK;
                free(text.data);
            }
            if (fd >= 0) close(fd);
            free(file);
        }
    }
    free(line);
    free(rel);
    free(real_folder);
    free(top);
    return result;
}

static int vcs_ignore(const char* path) {
    const int result = git_ignore(path);
    log_call("vcs_ignore", result);
    return result;
}

/* Unified diffs -------------------------------------------------------------------- */

typedef struct RowArray {
    EditorSideBySideRow* items;
    size_t count;
    size_t capacity;
} RowArray;

typedef struct HunkArray {
    EditorVcsHunk* items;
    size_t* raw_start; /* where each hunk's "@@" line starts in the diff text */
    size_t* raw_end;
    size_t count;
    size_t capacity;
} HunkArray;

typedef struct ParsedDiff {
    RowArray rows;
    HunkArray hunks;
    int32_t added;
    int32_t removed;
    size_t header_end; /* the file header is the text before this */
} ParsedDiff;

static int add_row(RowArray* rows, uint32_t kind, int64_t left, int64_t right, const char* text, size_t len) {
    if (rows->count == rows->capacity) {
        const size_t capacity = rows->capacity == 0 ? 256 : rows->capacity * 2;
        EditorSideBySideRow* grown = realloc(rows->items, capacity * sizeof *grown);
        if (grown == NULL) return -1;
        rows->items = grown;
        rows->capacity = capacity;
    }
    char* copy = strndup(text, len);
    if (copy == NULL) return -1;
    EditorSideBySideRow* row = &rows->items[rows->count++];
    memset(row, 0, sizeof *row);
    row->kind = kind;
    row->left_line = left;
    row->right_line = right;
    row->text = copy;
    return 0;
}

static int add_hunk(HunkArray* hunks, const int32_t numbers[4], const char* header, size_t len, size_t raw_start) {
    if (hunks->count == hunks->capacity) {
        const size_t capacity = hunks->capacity == 0 ? 64 : hunks->capacity * 2;
        EditorVcsHunk* grown = realloc(hunks->items, capacity * sizeof *grown);
        size_t* starts = grown != NULL ? realloc(hunks->raw_start, capacity * sizeof *starts) : NULL;
        if (grown != NULL) hunks->items = grown;
        if (starts == NULL) return -1;
        hunks->raw_start = starts;
        size_t* ends = realloc(hunks->raw_end, capacity * sizeof *ends);
        if (ends == NULL) return -1;
        hunks->raw_end = ends;
        hunks->capacity = capacity;
    }
    char* copy = strndup(header, len);
    if (copy == NULL) return -1;
    EditorVcsHunk* hunk = &hunks->items[hunks->count];
    hunk->old_start = numbers[0];
    hunk->old_count = numbers[1];
    hunk->new_start = numbers[2];
    hunk->new_count = numbers[3];
    hunk->header = copy;
    hunks->raw_start[hunks->count] = raw_start;
    hunks->raw_end[hunks->count] = raw_start;
    ++hunks->count;
    return 0;
}

static void free_rows(RowArray* rows) {
    for (size_t i = 0; i < rows->count; ++i) {
        free((char*)rows->items[i].text);
        free((int32_t*)rows->items[i].spans);
    }
    free(rows->items);
    rows->items = NULL;
    rows->count = 0;
}

static void free_hunk_array(HunkArray* hunks) {
    for (size_t i = 0; i < hunks->count; ++i) free((char*)hunks->items[i].header);
    free(hunks->items);
    free(hunks->raw_start);
    free(hunks->raw_end);
    memset(hunks, 0, sizeof *hunks);
}

/* "@@ -a[,b] +c[,d] @@" into its four numbers (a missing count is 1). */
static int parse_hunk_header(const char* line, int32_t numbers[4]) {
    long a = 0, b = 1, c = 0, d = 1;
    const char* at = line + 3;
    char* end = NULL;
    if (*at != '-') return -1;
    a = strtol(at + 1, &end, 10);
    if (*end == ',') b = strtol(end + 1, &end, 10);
    if (*end != ' ' || end[1] != '+') return -1;
    c = strtol(end + 2, &end, 10);
    if (*end == ',') d = strtol(end + 1, &end, 10);
    if (*end != ' ') return -1;
    numbers[0] = (int32_t)a;
    numbers[1] = (int32_t)b;
    numbers[2] = (int32_t)c;
    numbers[3] = (int32_t)d;
    return 0;
}

/* A UTF-8 continuation byte. */
static int continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/* The changed bytes of a removed line and the added line it became: what
 * lies between their common start and their common end, on character
 * boundaries. */
static int mark_pair(EditorSideBySideRow* removed, EditorSideBySideRow* added) {
    const char* r = removed->text;
    const char* a = added->text;
    const size_t rl = strlen(r), al = strlen(a);
    size_t prefix = 0;
    while (prefix < rl && prefix < al && r[prefix] == a[prefix]) ++prefix;
    while (prefix > 0 && ((prefix < rl && continuation((unsigned char)r[prefix])) ||
                          (prefix < al && continuation((unsigned char)a[prefix]))))
        --prefix;
    size_t suffix = 0;
    while (suffix < rl - prefix && suffix < al - prefix && r[rl - 1 - suffix] == a[al - 1 - suffix]) ++suffix;
    while (suffix > 0 && ((rl - suffix < rl && continuation((unsigned char)r[rl - suffix])) ||
                          (al - suffix < al && continuation((unsigned char)a[al - suffix]))))
        --suffix;
    EditorSideBySideRow* rows[2] = {removed, added};
    const size_t lens[2] = {rl, al};
    for (int i = 0; i < 2; ++i) {
        const size_t length = lens[i] - prefix - suffix;
        if (length == 0) continue;
        int32_t* span = malloc(2 * sizeof *span);
        if (span == NULL) return -1;
        span[0] = (int32_t)prefix;
        span[1] = (int32_t)length;
        rows[i]->spans = span;
        rows[i]->span_count = 1;
    }
    return 0;
}

/* Marks each run of removed lines followed by added ones, pairwise. */
static int mark_runs(RowArray* rows, size_t from) {
    size_t i = from;
    while (i < rows->count) {
        if (rows->items[i].kind != EDITOR_DIFF_ROW_REMOVED) {
            ++i;
            continue;
        }
        size_t r_end = i;
        while (r_end < rows->count && rows->items[r_end].kind == EDITOR_DIFF_ROW_REMOVED) ++r_end;
        size_t a_end = r_end;
        while (a_end < rows->count && rows->items[a_end].kind == EDITOR_DIFF_ROW_ADDED) ++a_end;
        const size_t pairs = (r_end - i) < (a_end - r_end) ? (r_end - i) : (a_end - r_end);
        for (size_t k = 0; k < pairs; ++k) {
            if (mark_pair(&rows->items[i + k], &rows->items[r_end + k]) != 0) return -1;
        }
        i = a_end;
    }
    return 0;
}

/* The rows, hunks and counts of one file's unified diff in `text`. With
 * `rows` off only the hunks and counts are taken. */
static int parse_unified(const char* text, size_t size, int with_rows, ParsedDiff* out) {
    memset(out, 0, sizeof *out);
    out->header_end = size;
    int in_hunk = 0;
    int64_t old_line = 0, new_line = 0;
    size_t at = 0;
    while (at < size) {
        const char* line = text + at;
        const char* nl = memchr(line, '\n', size - at);
        const size_t len = nl != NULL ? (size_t)(nl - line) : size - at;
        const size_t next = at + len + (nl != NULL ? 1 : 0);
        if (len >= 3 && strncmp(line, "@@ ", 3) == 0) {
            int32_t numbers[4];
            if (parse_hunk_header(line, numbers) != 0) return -1;
            if (out->hunks.count == 0) out->header_end = at;
            const char* close = len > 3 ? memchr(line + 3, '@', len - 3) : NULL;
            size_t header_len = len;
            if (close != NULL && close + 1 < line + len && close[1] == '@') header_len = (size_t)(close + 2 - line);
            if (add_hunk(&out->hunks, numbers, line, header_len, at) != 0) return -1;
            old_line = numbers[1] == 0 ? numbers[0] + 1 : numbers[0];
            new_line = numbers[3] == 0 ? numbers[2] + 1 : numbers[2];
            in_hunk = 1;
        } else if (in_hunk && len >= 1 && (line[0] == ' ' || line[0] == '-' || line[0] == '+' || line[0] == '\\')) {
            int rc = 0;
            if (line[0] == ' ') {
                if (with_rows) rc = add_row(&out->rows, EDITOR_DIFF_ROW_CONTEXT, old_line, new_line, line + 1, len - 1);
                ++old_line;
                ++new_line;
            } else if (line[0] == '-') {
                if (with_rows) rc = add_row(&out->rows, EDITOR_DIFF_ROW_REMOVED, old_line, 0, line + 1, len - 1);
                ++old_line;
                ++out->removed;
            } else if (line[0] == '+') {
                if (with_rows) rc = add_row(&out->rows, EDITOR_DIFF_ROW_ADDED, 0, new_line, line + 1, len - 1);
                ++new_line;
                ++out->added;
            }
            if (rc != 0) return -1;
        } else if (in_hunk && len == 0 && nl != NULL) {
            /* an empty context line some tools write without its space */
            if (with_rows && add_row(&out->rows, EDITOR_DIFF_ROW_CONTEXT, old_line, new_line, "", 0) != 0) return -1;
            ++old_line;
            ++new_line;
        } else if (in_hunk) {
            break; /* the next file */
        }
        if (in_hunk) out->hunks.raw_end[out->hunks.count - 1] = next;
        at = next;
    }
    if (with_rows) return mark_runs(&out->rows, 0);
    return 0;
}

static void free_parsed(ParsedDiff* parsed) {
    free_rows(&parsed->rows);
    free_hunk_array(&parsed->hunks);
}

/* Whether the index knows the file. */
static int tracked(const char* path) {
    static const char* const args[] = {"ls-files", "--error-unmatch", NULL};
    Bytes out = {0};
    const int exit_code = run_on_file(path, args, &out);
    free(out.data);
    return exit_code == 0;
}

/* The unified diff text of one file on one axis (an untracked file against
 * nothing on the unstaged axis), in `out`; 0 when git gave one. */
static int file_diff_text(const char* path, int mode, Bytes* out) {
    static const char* const staged[] = {"diff", "--cached", "--no-ext-diff", "--no-color", NULL};
    static const char* const unstaged[] = {"diff", "--no-ext-diff", "--no-color", NULL};
    if (run_on_file(path, mode == EDITOR_VCS_DIFF_STAGED ? staged : unstaged, out) != 0) return -1;
    /* Nothing to show on the unstaged side may be a file git does not know. */
    if (mode != EDITOR_VCS_DIFF_STAGED && out->size == 0 && !tracked(path)) {
        const char* name = NULL;
        char* folder = split_path(path, &name);
        if (folder == NULL) return -1;
        const char* const args[] = {"diff", "--no-index", "--no-ext-diff", "--no-color", "--", "/dev/null", name, NULL};
        const int exit_code = run_git(folder, args, 1, out);
        free(folder);
        return exit_code == 0 || exit_code == 1 ? 0 : -1;
    }
    return 0;
}

static void release_diff(EditorSideBySideDiff* diff) {
    if (diff == NULL) return;
    for (uint64_t i = 0; i < diff->row_count; ++i) {
        free((char*)diff->rows[i].text);
        free((int32_t*)diff->rows[i].spans);
    }
    free((EditorSideBySideRow*)diff->rows);
    free(diff);
}

static void release_hunks(EditorVcsHunkList* list) {
    if (list == NULL) return;
    for (uint64_t i = 0; i < list->count; ++i) free((char*)list->hunks[i].header);
    free((EditorVcsHunk*)list->hunks);
    free(list);
}

static int git_diff(const char* path, int mode, EditorSideBySideDiff** out_diff, EditorVcsHunkList** out_hunks) {
    if (out_diff != NULL) *out_diff = NULL;
    if (out_hunks != NULL) *out_hunks = NULL;
    if (path == NULL || out_diff == NULL || out_hunks == NULL) return EDITOR_ERR_INVALID;
    Bytes text = {0};
    if (file_diff_text(path, mode, &text) != 0) {
        free(text.data);
        return EDITOR_ERR_FAILED;
    }
    ParsedDiff parsed;
    const int rc = parse_unified(text.data != NULL ? text.data : "", text.size, 1, &parsed);
    free(text.data);
    EditorSideBySideDiff* diff = rc == 0 ? calloc(1, sizeof *diff) : NULL;
    EditorVcsHunkList* list = diff != NULL ? calloc(1, sizeof *list) : NULL;
    if (list == NULL) {
        free(diff);
        free_parsed(&parsed);
        return EDITOR_ERR_NO_MEMORY;
    }
    diff->rows = parsed.rows.items;
    diff->row_count = parsed.rows.count;
    diff->added = parsed.added;
    diff->removed = parsed.removed;
    const char* name = NULL;
    char* folder = split_path(path, &name);
    if (folder != NULL) head_label(folder, diff->revision);
    free(folder);
    list->hunks = parsed.hunks.items;
    list->count = parsed.hunks.count;
    free(parsed.hunks.raw_start);
    free(parsed.hunks.raw_end);
    *out_diff = diff;
    *out_hunks = list;
    return EDITOR_OK;
}

static int vcs_diff(const char* path, int mode, EditorSideBySideDiff** out_diff, EditorVcsHunkList** out_hunks) {
    const int result = git_diff(path, mode, out_diff, out_hunks);
    log_call("vcs_diff", result);
    return result;
}

static void vcs_free_diff(EditorSideBySideDiff* diff) { release_diff(diff); }
static void vcs_free_hunks(EditorVcsHunkList* hunks) { release_hunks(hunks); }

/* One hunk of the file's diff on the axis the operation reads, sent to git
 * apply: stage to the index, unstage from it, or discard from the work
 * tree. An untracked file is staged whole (it is one hunk) and never
 * discarded. */
static int git_apply_hunk(const char* path, int op, int hunk_index) {
    if (path == NULL || hunk_index < 0 || op < EDITOR_VCS_HUNK_STAGE || op > EDITOR_VCS_HUNK_DISCARD)
        return EDITOR_ERR_INVALID;
    const int mode = op == EDITOR_VCS_HUNK_UNSTAGE ? EDITOR_VCS_DIFF_STAGED : EDITOR_VCS_DIFF_WORKTREE;
    if (mode == EDITOR_VCS_DIFF_WORKTREE && !tracked(path)) {
        if (op != EDITOR_VCS_HUNK_STAGE || hunk_index != 0) return EDITOR_ERR_FAILED;
        static const char* const add[] = {"add", NULL};
        return simple_on_file(path, add);
    }
    Bytes text = {0};
    if (file_diff_text(path, mode, &text) != 0 || text.size == 0) {
        free(text.data);
        return EDITOR_ERR_FAILED;
    }
    ParsedDiff parsed;
    int result = EDITOR_ERR_FAILED;
    if (parse_unified(text.data, text.size, 0, &parsed) == 0 && (size_t)hunk_index < parsed.hunks.count) {
        Bytes patch = {0};
        const size_t start = parsed.hunks.raw_start[hunk_index];
        const size_t end = parsed.hunks.raw_end[hunk_index];
        const char* name = NULL;
        char* folder = split_path(path, &name);
        static const char* const top_args[] = {"rev-parse", "--show-toplevel", NULL};
        char* top = folder != NULL ? git_line(folder, top_args) : NULL;
        if (top != NULL && bytes_append(&patch, text.data, parsed.header_end) == 0 &&
            bytes_append(&patch, text.data + start, end - start) == 0) {
            static const char* const stage[] = {"apply", "--cached", "--whitespace=nowarn", "-", NULL};
            static const char* const unstage[] = {"apply", "--cached", "-R", "--whitespace=nowarn", "-", NULL};
            static const char* const discard[] = {"apply", "-R", "--whitespace=nowarn", "-", NULL};
            const char* const* args = op == EDITOR_VCS_HUNK_STAGE ? stage : op == EDITOR_VCS_HUNK_UNSTAGE ? unstage : discard;
            Bytes out = {0};
            if (run_git_with_input(top, args, 0, patch.data, patch.size, &out) == 0) result = EDITOR_OK;
            free(out.data);
        }
        free(top);
        free(folder);
        free(patch.data);
    }
    free_parsed(&parsed);
    free(text.data);
    return result;
}

static int vcs_apply_hunk(const char* path, int op, int hunk_index) {
    const int result = git_apply_hunk(path, op, hunk_index);
    log_call("vcs_apply_hunk", result);
    return result;
}

/* Line hunks and peek: the text against HEAD ------------------------------------------ */

/* The file's text in HEAD with CR LF read as LF (the editor's text has LF
 * ends); an empty text for a file HEAD does not hold inside a work tree.
 * 0 on success. */
static int head_text(const char* path, Bytes* out) {
    const char* name = NULL;
    char* folder = split_path(path, &name);
    if (folder == NULL) return -1;
    char* spec = malloc(strlen(name) + sizeof "HEAD:./");
    int rc = -1;
    if (spec != NULL) {
        sprintf(spec, "HEAD:./%s", name);
        const char* const show[] = {"show", spec, NULL};
        if (run_git(folder, show, 1, out) == 0) {
            rc = 0;
        } else {
            static const char* const top_args[] = {"rev-parse", "--show-toplevel", NULL};
            char* top = git_line(folder, top_args);
            if (top != NULL) {
                out->size = 0;
                rc = 0;
            }
            free(top);
        }
        free(spec);
    }
    free(folder);
    if (rc == 0 && out->data != NULL) {
        size_t w = 0;
        for (size_t r = 0; r < out->size; ++r) {
            if (out->data[r] == '\r' && r + 1 < out->size && out->data[r + 1] == '\n') continue;
            out->data[w++] = out->data[r];
        }
        out->size = w;
        out->data[w] = '\0';
    }
    return rc;
}

/* The zero-context diff of HEAD's text against `text`, through two private
 * temporary files; 0 on success. */
static int diff_against_head(const char* path, const char* text, size_t len, Bytes* out) {
    Bytes base = {0};
    if (head_text(path, &base) != 0) {
        free(base.data);
        return -1;
    }
    char base_name[4096], text_name[4096];
    const int base_fd = private_temp_file(base.data != NULL ? base.data : "", base.size, base_name);
    free(base.data);
    if (base_fd < 0) return -1;
    close(base_fd);
    const int text_fd = private_temp_file(text != NULL ? text : "", len, text_name);
    int rc = -1;
    if (text_fd >= 0) {
        close(text_fd);
        const char* const args[] = {"-c", "core.autocrlf=false", "diff", "--no-index", "--no-ext-diff", "--no-color",
                                    "-U0", "--", base_name, text_name, NULL};
        const int exit_code = run_git("/", args, 1, out);
        rc = exit_code == 0 || exit_code == 1 ? 0 : -1;
        unlink(text_name);
    }
    unlink(base_name);
    return rc;
}

/* The kind and 0-based lines of a zero-context hunk in the new text. */
static void line_range(const EditorVcsHunk* h, uint32_t* kind, uint64_t* first, uint64_t* count) {
    if (h->old_count == 0) {
        *kind = EDITOR_VCS_LINE_ADDED;
        *first = h->new_start > 0 ? (uint64_t)h->new_start - 1 : 0;
        *count = (uint64_t)h->new_count;
    } else if (h->new_count == 0) {
        *kind = EDITOR_VCS_LINE_DELETED;
        *first = h->new_start > 0 ? (uint64_t)h->new_start : 0;
        *count = 0;
    } else {
        *kind = EDITOR_VCS_LINE_MODIFIED;
        *first = h->new_start > 0 ? (uint64_t)h->new_start - 1 : 0;
        *count = (uint64_t)h->new_count;
    }
}

static int git_line_hunks(const char* path, const char* text, size_t len, EditorVcsLineHunk** out, size_t* out_count) {
    if (out != NULL) *out = NULL;
    if (out_count != NULL) *out_count = 0;
    if (path == NULL || out == NULL || out_count == NULL || (text == NULL && len > 0)) return EDITOR_ERR_INVALID;
    Bytes diff = {0};
    if (diff_against_head(path, text, len, &diff) != 0) {
        free(diff.data);
        return EDITOR_ERR_FAILED;
    }
    ParsedDiff parsed;
    const int rc = parse_unified(diff.data != NULL ? diff.data : "", diff.size, 0, &parsed);
    free(diff.data);
    if (rc != 0) {
        free_parsed(&parsed);
        return EDITOR_ERR_FAILED;
    }
    EditorVcsLineHunk* hunks = calloc(parsed.hunks.count > 0 ? parsed.hunks.count : 1, sizeof *hunks);
    if (hunks == NULL) {
        free_parsed(&parsed);
        return EDITOR_ERR_NO_MEMORY;
    }
    for (size_t i = 0; i < parsed.hunks.count; ++i)
        line_range(&parsed.hunks.items[i], &hunks[i].kind, &hunks[i].first_line, &hunks[i].line_count);
    *out = hunks;
    *out_count = parsed.hunks.count;
    free_parsed(&parsed);
    return EDITOR_OK;
}

static int vcs_line_hunks(const char* path, const char* text, size_t len, EditorVcsLineHunk** out, size_t* out_count) {
    const long long start = now_us();
    const int result = git_line_hunks(path, text, len, out, out_count);
    log_call("vcs_line_hunks", result);
    log_span("vcs_line_hunks", start);
    return result;
}

static void vcs_free_line_hunks(EditorVcsLineHunk* hunks) { free(hunks); }

/* The hunk of the text against HEAD that covers `line`, with the HEAD
 * lines it replaces. */
static int git_peek(const char* path, const char* text, size_t len, int line, EditorVcsPeek* out) {
    if (path == NULL || out == NULL || line < 0 || (text == NULL && len > 0)) return EDITOR_ERR_INVALID;
    Bytes diff = {0};
    if (diff_against_head(path, text, len, &diff) != 0) {
        free(diff.data);
        return EDITOR_ERR_FAILED;
    }
    ParsedDiff parsed;
    int result = EDITOR_ERR_FAILED;
    if (parse_unified(diff.data != NULL ? diff.data : "", diff.size, 0, &parsed) == 0) {
        for (size_t i = 0; i < parsed.hunks.count && result != EDITOR_OK; ++i) {
            uint32_t kind = 0;
            uint64_t first = 0, count = 0;
            line_range(&parsed.hunks.items[i], &kind, &first, &count);
            const int covers = kind == EDITOR_VCS_LINE_DELETED ? (uint64_t)line == first
                                                               : (uint64_t)line >= first && (uint64_t)line < first + count;
            if (!covers) continue;
            Bytes base = {0};
            int failed = bytes_append(&base, "", 0);
            const char* at = diff.data + parsed.hunks.raw_start[i];
            const char* end = diff.data + parsed.hunks.raw_end[i];
            while (at < end && !failed) {
                const char* nl = memchr(at, '\n', (size_t)(end - at));
                const size_t n = nl != NULL ? (size_t)(nl - at) : (size_t)(end - at);
                if (n >= 1 && at[0] == '-') failed = bytes_append(&base, at + 1, n - 1) != 0 || bytes_append(&base, "\n", 1) != 0;
                at += n + (nl != NULL ? 1 : 0);
            }
            if (failed) {
                free(base.data);
                result = EDITOR_ERR_NO_MEMORY;
                break;
            }
            out->kind = kind;
            out->first_line = (uint32_t)first;
            out->line_count = (uint32_t)count;
            out->base_text = base.data;
            const char* name = NULL;
            char* folder = split_path(path, &name);
            if (folder != NULL) head_label(folder, out->revision);
            free(folder);
            result = EDITOR_OK;
        }
    }
    free_parsed(&parsed);
    free(diff.data);
    return result;
}

static int vcs_peek(const char* path, const char* text, size_t len, int line, EditorVcsPeek* out) {
    const int result = git_peek(path, text, len, line, out);
    log_call("vcs_peek", result);
    return result;
}

static void vcs_free_peek(EditorVcsPeek* peek) {
    if (peek == NULL) return;
    free((char*)peek->base_text);
    peek->base_text = NULL;
}

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = FIXTURE_ID,
    .name = "Git (test provider)",
    .version = "1",
    .description = "Runs the git program for the host's tests",
    .capabilities = EDITOR_CAP_VCS,
    .vcs_line_hunks = vcs_line_hunks,
    .vcs_free_line_hunks = vcs_free_line_hunks,
    .vcs_file_status = vcs_file_status,
    .vcs_branch = vcs_branch,
    .vcs_reserved = NULL,
    .vcs_free_diff = vcs_free_diff,
#ifndef VCS_NULL_STATUS
    .vcs_status = vcs_status,
    .vcs_free_status = vcs_free_status,
#endif
    .vcs_stage = vcs_stage,
    .vcs_unstage = vcs_unstage,
    .vcs_commit = vcs_commit,
    .vcs_discard = vcs_discard,
    .vcs_ignore = vcs_ignore,
    .vcs_diff = vcs_diff,
    .vcs_free_hunks = vcs_free_hunks,
    .vcs_apply_hunk = vcs_apply_hunk,
    .vcs_peek = vcs_peek,
    .vcs_free_peek = vcs_free_peek,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) { return &kInfo; }
