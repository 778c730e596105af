/* A version-control provider for the host's tests that runs the real git
 * program. Every call starts git with an argument vector (never a shell),
 * "-C" the folder, "--literal-pathspecs" and "--" before each path, and reads
 * its NUL-separated output. Entries keep no mutable global state, so they may
 * run at once on any threads; every output is allocated here and released
 * only through this plug-in's free entries.
 *
 * Working entries: vcs_status, vcs_free_status, vcs_branch, vcs_file_status.
 * The other version-control entries are set (the host sees a full provider)
 * but fail with EDITOR_ERR_FAILED and release nothing but what they are
 * given.
 *
 * Switches, read from the environment at each call:
 *   ZUN_VCS_FIXTURE_LOG       a file that gets one line per call:
 *                             "<entry> <thread id> <result>"
 *   ZUN_VCS_FIXTURE_DELAY_MS  milliseconds vcs_status sleeps before git runs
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

/* Runs git with `args` (NULL-terminated, without the program name) in
 * `folder`; its standard output goes to `out` (which the caller frees),
 * its standard error nowhere. Returns git's exit code, or -1 when it could
 * not be started or did not exit normally. */
static int run_git(const char* folder, const char* const* args, int no_locks, Bytes* out) {
    const char* argv[32];
    size_t argc = 0;
    argv[argc++] = "git";
    argv[argc++] = "--literal-pathspecs";
    argv[argc++] = "-c";
    argv[argc++] = "core.quotepath=false";
    argv[argc++] = "-C";
    argv[argc++] = folder;
    for (size_t i = 0; args[i] != NULL && argc < 31; ++i) argv[argc++] = args[i];
    argv[argc] = NULL;

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char** env = no_locks ? environment_without_locks() : NULL;
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "git", &actions, NULL, (char* const*)argv, env != NULL ? env : environ);
    posix_spawn_file_actions_destroy(&actions);
    free(env);
    close(pipe_fds[1]);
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
static int git_branch(const char* folder, EditorBuffer* out) {
    if (folder == NULL || out == NULL) return EDITOR_ERR_INVALID;
    static const char* const symbolic[] = {"symbolic-ref", "--short", "-q", "HEAD", NULL};
    static const char* const detached[] = {"rev-parse", "--short", "HEAD", NULL};
    Bytes name = {0};
    int exit_code = run_git(folder, symbolic, 1, &name);
    if (exit_code != 0 || name.size == 0) {
        name.size = 0;
        exit_code = run_git(folder, detached, 1, &name);
    }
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

/* Entries the host may call that this provider does not carry out. */
static int vcs_line_hunks(const char* path, const char* text, size_t len, EditorVcsLineHunk** out, size_t* out_count) {
    (void)path, (void)text, (void)len;
    if (out != NULL) *out = NULL;
    if (out_count != NULL) *out_count = 0;
    return EDITOR_ERR_FAILED;
}
static void vcs_free_line_hunks(EditorVcsLineHunk* hunks) { free(hunks); }
static void vcs_free_diff(EditorSideBySideDiff* diff) { free(diff); }
static int vcs_path_command(const char* path) {
    (void)path;
    return EDITOR_ERR_FAILED;
}
static int vcs_commit(const char* root, const char* message) {
    (void)root, (void)message;
    return EDITOR_ERR_FAILED;
}
static int vcs_diff(const char* path, int mode, EditorSideBySideDiff** out_diff, EditorVcsHunkList** out_hunks) {
    (void)path, (void)mode;
    if (out_diff != NULL) *out_diff = NULL;
    if (out_hunks != NULL) *out_hunks = NULL;
    return EDITOR_ERR_FAILED;
}
static void vcs_free_hunks(EditorVcsHunkList* hunks) { free(hunks); }
static int vcs_apply_hunk(const char* path, int mode, int hunk_index) {
    (void)path, (void)mode, (void)hunk_index;
    return EDITOR_ERR_FAILED;
}
static int vcs_peek(const char* path, const char* text, size_t len, int line, EditorVcsPeek* out) {
    (void)path, (void)text, (void)len, (void)line, (void)out;
    return EDITOR_ERR_FAILED;
}
static void vcs_free_peek(EditorVcsPeek* peek) { (void)peek; }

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
    .vcs_stage = vcs_path_command,
    .vcs_unstage = vcs_path_command,
    .vcs_commit = vcs_commit,
    .vcs_discard = vcs_path_command,
    .vcs_ignore = vcs_path_command,
    .vcs_diff = vcs_diff,
    .vcs_free_hunks = vcs_free_hunks,
    .vcs_apply_hunk = vcs_apply_hunk,
    .vcs_peek = vcs_peek,
    .vcs_free_peek = vcs_free_peek,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) { return &kInfo; }
