/*
 * Zun plug-in interface, version 19.
 *
 * The one header that the editor and every ABI plug-in share. It is plain C
 * (C99 or later, or C++): records of fixed layout and function pointers with C
 * linkage. A plug-in file exports exactly one function, editor_plugin_register,
 * which returns a pointer to a constant EditorPluginInfo; everything else is
 * reached through that descriptor.
 *
 * Layout. Records use the natural alignment of a 64-bit target: pointers and
 * size_t are 8 bytes, int and the 32-bit fields 4 bytes, and a 32-bit field
 * followed by a pointer is followed by 4 bytes of padding. The field offsets
 * are part of the interface; editor_plugin_api_layout.h (included at the end)
 * pins every one of them at compile time.
 *
 * Rules of the interface.
 *  - Strings are NUL-terminated UTF-8. An extension or language list is a
 *    null-terminated array of strings, each lower case and without a dot; the
 *    host lower-cases only its own side before comparing exactly.
 *  - Every entry returns an int status (EDITOR_OK or an EDITOR_ERR_ code)
 *    unless its comment says otherwise.
 *  - Inputs handed to a plug-in are borrowed for the duration of the call. The
 *    plug-in keeps no pointer to them and never frees them.
 *  - Every output a plug-in allocates is released by the host through a
 *    release function of the same plug-in: a function field of the output
 *    record or one of the descriptor's free entries. The one exception is
 *    structure_chains, whose arrays the host allocates and frees.
 *  - No exception may leave a plug-in entry.
 *  - The descriptor is constant data of the plug-in. The host keeps the
 *    pointer, never copies or frees the record, and relies on it until it
 *    unloads the file. Every field a plug-in does not use is zero.
 *  - The host accepts a descriptor only when api_version is exactly
 *    EDITOR_PLUGIN_API_VERSION. This check keeps mismatched files out; it is
 *    not a security boundary (loading a file runs its initialisers before any
 *    check), which is why the host loads only from its own plug-in folder.
 *
 * Threads. The rich entries (rich_read, rich_write, recovery_diff,
 * recovery_apply) are called one at a time per plug-in. Every other entry may
 * be entered concurrently from several threads for different states or
 * servers, so a plug-in keeps no unguarded global mutable state. One
 * EditorSyntaxState is used by one call at a time.
 *
 * History that fixes the meaning of some entries: since version 17 read
 * receives text the host has already decoded to UTF-8 and write returns UTF-8
 * (the host restores the file's encoding); version 18 added theme_json;
 * version 19 added recovery_diff and recovery_apply.
 */
#ifndef EDITOR_PLUGIN_API_H
#define EDITOR_PLUGIN_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EDITOR_PLUGIN_API_VERSION 19

/* The name the host resolves in every plug-in file. */
#define EDITOR_PLUGIN_REGISTER_SYMBOL "editor_plugin_register"

/* Marks the entry point as exported. Build plug-ins with hidden visibility
 * (-fvisibility=hidden) so that this is the only exported symbol. */
#if defined(_WIN32)
#define EDITOR_PLUGIN_EXPORT __declspec(dllexport)
#elif defined(__GNUC__) || defined(__clang__)
#define EDITOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define EDITOR_PLUGIN_EXPORT
#endif

/* ---- Capability bits (EditorPluginInfo.capabilities) ---------------------
 * The host tests a bit only where noted; elsewhere it decides by the entries
 * being set. A plug-in that offers an entry sets both the entry and its bit. */
#define EDITOR_CAP_FORMAT_READER 0x1u       /* plain format reader: read */
#define EDITOR_CAP_FORMAT_WRITER 0x2u       /* plain format writer: write */
#define EDITOR_CAP_SYNTAX 0x4u              /* highlighter: syntax_create, tokenize */
#define EDITOR_CAP_THEME 0x8u               /* panel label only; theme_json is read whenever set */
#define EDITOR_CAP_TOOL 0x10u               /* panel label only */
#define EDITOR_CAP_RENDERER 0x20u           /* panel label only */
#define EDITOR_CAP_VCS 0x40u                /* version-control provider */
#define EDITOR_CAP_RICH_READER 0x80u        /* rich-document reader: rich_read */
#define EDITOR_CAP_RICH_WRITER 0x100u       /* rich-document writer: rich_write */
#define EDITOR_CAP_LSP 0x200u               /* language-server bridge */
#define EDITOR_CAP_PROJECT_CONFIG 0x400u    /* project-configuration generator */
#define EDITOR_CAP_SYNTAX_STRUCTURE 0x800u  /* folds and selection chains */
#define EDITOR_CAP_IMAGE_READER 0x1000u     /* image decoder: image_read */
#define EDITOR_CAP_RECOVERY 0x2000u         /* rich recovery channel (declared) */

/* ---- Return codes ---------------------------------------------------------
 * Any non-zero code is a failure unless an entry says otherwise. */
#define EDITOR_OK 0
#define EDITOR_ERR_INVALID (-3)         /* a required argument is null, or not this format */
#define EDITOR_ERR_IO (-4)              /* an input/output step failed */
#define EDITOR_ERR_FAILED (-5)          /* any other failure inside the plug-in */
#define EDITOR_ERR_NO_MEMORY (-6)       /* allocation failed */
#define EDITOR_ERR_NOTHING_STAGED (-7)  /* vcs_commit: nothing is staged */
#define EDITOR_ERR_NO_IDENTITY (-8)     /* vcs_commit: committer identity not configured */
#define EDITOR_ERR_PATCH_MISMATCH (-9)  /* recovery_apply: a hunk does not apply */

/* ---- Feature words of rich formats ---------------------------------------- */
/* rich_features: 0 means every feature; otherwise the bits kept. */
#define EDITOR_RICH_FEATURE_UNDERLINE 0x1u
#define EDITOR_RICH_FEATURE_ALIGNMENT 0x2u
#define EDITOR_RICH_FEATURE_LISTS 0x4u
#define EDITOR_RICH_FEATURES_NONE 0x80000000u /* non-zero, none of the three */

/* paragraph_styles: extra block styles the format keeps; 0 means neither. */
#define EDITOR_PARAGRAPH_STYLE_QUOTE 0x1u
#define EDITOR_PARAGRAPH_STYLE_CODE 0x2u

/* EditorRichResult.kind */
#define EDITOR_RICH_KIND_PLAIN 0u
#define EDITOR_RICH_KIND_HTML 1u

/* ---- Codes of the version-control, language and project records ---------- */
/* vcs_file_status and EditorVcsChange statuses. */
#define EDITOR_VCS_STATUS_NONE 0
#define EDITOR_VCS_STATUS_MODIFIED 1
#define EDITOR_VCS_STATUS_ADDED 2
#define EDITOR_VCS_STATUS_DELETED 3
#define EDITOR_VCS_STATUS_UNTRACKED 4
#define EDITOR_VCS_STATUS_OTHER 5 /* shown as "!" */

/* vcs_diff mode (the axis compared). */
#define EDITOR_VCS_DIFF_WORKTREE 0 /* index against working tree: unstaged changes */
#define EDITOR_VCS_DIFF_STAGED 1   /* HEAD against index: staged changes */

/* vcs_apply_hunk operation. */
#define EDITOR_VCS_HUNK_STAGE 0
#define EDITOR_VCS_HUNK_UNSTAGE 1
#define EDITOR_VCS_HUNK_DISCARD 2

/* EditorVcsLineHunk.kind and EditorVcsPeek.kind */
#define EDITOR_VCS_LINE_ADDED 0u
#define EDITOR_VCS_LINE_MODIFIED 1u
#define EDITOR_VCS_LINE_DELETED 2u

/* EditorSideBySideRow.kind; other values are shown like context rows. */
#define EDITOR_DIFF_ROW_CONTEXT 0u
#define EDITOR_DIFF_ROW_ADDED 1u
#define EDITOR_DIFF_ROW_REMOVED 2u

/* EditorDiagnostic.severity; other values are not drawn. */
#define EDITOR_DIAGNOSTIC_ERROR 0u
#define EDITOR_DIAGNOSTIC_WARNING 1u

/* project_config_ensure results. */
#define EDITOR_PROJECT_CONFIG_NOTHING_TO_DO 0
#define EDITOR_PROJECT_CONFIG_CURRENT 1
#define EDITOR_PROJECT_CONFIG_WRITTEN 2
#define EDITOR_PROJECT_CONFIG_NO_PROJECT_FILES 3
#define EDITOR_PROJECT_CONFIG_FAILED 4

/* ---- Host services ----------------------------------------------------------- */

/* Levels of the host log callback (a 32-bit enumeration). The last value
 * only widens the type, so that any level a plug-in passes is a valid value
 * in C++ as well; the host prints unknown levels as INFO. */
typedef enum EditorLogLevel {
    EDITOR_LOG_DEBUG = 0,
    EDITOR_LOG_INFO = 1,
    EDITOR_LOG_WARN = 2,
    EDITOR_LOG_ERROR = 3,
    EDITOR_LOG_LEVEL_RANGE = 0x7fffffff
} EditorLogLevel;

/* What the host passes to initialize. It stays valid until after shutdown, so
 * a plug-in may keep the pointer for logging. */
typedef struct EditorHost {
    uint32_t api_version; /* EDITOR_PLUGIN_API_VERSION */
    /* Prints "[LEVEL][tag] message" as one line on standard error; a null tag
     * prints "?", a null message prints as empty. Safe from any thread. */
    void (*log)(EditorLogLevel level, const char* tag, const char* message);
} EditorHost;

/* ---- Buffers and small records ------------------------------------------------ */

/* A byte buffer a plug-in fills for the host. The host passes it zeroed; after
 * the call it copies `size` bytes from `data` when the call returned 0 and
 * `data` is set, then calls `free` (when set) on every outcome. */
typedef struct EditorBuffer {
    unsigned char* data; /* null means no output */
    size_t size;         /* bytes used */
    size_t capacity;     /* bytes allocated */
    /* Releases data and sets the fields to zero; null when nothing was
     * allocated. */
    void (*free)(struct EditorBuffer* self);
} EditorBuffer;

/* Per-document tokenizer state; opaque to the host. */
typedef struct EditorSyntaxState EditorSyntaxState;

/* One highlighted span. */
typedef struct EditorTokenSpan {
    uint64_t start;        /* byte offset within the text passed to tokenize */
    uint64_t length;       /* bytes */
    uint32_t syntax_class; /* 0..15, a class of the syntax theme */
} EditorTokenSpan;

/* One foldable node of the syntax structure. */
typedef struct EditorStructureNode {
    uint64_t extent[2];  /* the plug-in's own; copied, never read */
    uint64_t start_line; /* document line */
    uint64_t end_line;   /* document line */
    int32_t parent;      /* index of the parent, smaller than the node's own; else a root */
    uint32_t kind;       /* the plug-in's node kind, copied unchanged */
    const char* label;   /* may be null (empty label) */
} EditorStructureNode;

/* A range of document byte offsets, end exclusive. */
typedef struct EditorByteRange {
    uint64_t start;
    uint64_t end;
} EditorByteRange;

/* Cancel callback of tokenize: non-zero asks the plug-in to stop. */
typedef int (*EditorCancelFn)(void* user);

/* ---- Rich documents ------------------------------------------------------------ */

/* An image of a rich document, in results and in EditorRichDocument. */
typedef struct EditorRichImage {
    const char* name;          /* the image's key, UTF-8 */
    const char* mime;          /* MIME type, UTF-8; empty when unknown */
    const unsigned char* data; /* encoded image bytes; never null */
    uint64_t size;
} EditorRichImage;

/* A chapter mark of a document handed to rich_write. */
typedef struct EditorRichChapterW {
    int64_t block;     /* number of the block that starts the chapter, from 0 */
    const char* title; /* UTF-8 */
} EditorRichChapterW;

/* The document the host hands to rich_write and recovery_diff. Every pointer
 * is borrowed for the call. */
typedef struct EditorRichDocument {
    const char* html;                  /* the document as HTML, UTF-8; never null */
    uint64_t html_size;                /* its length in bytes */
    const char* title;                 /* empty when unset; never null */
    const unsigned char* metadata;     /* round-trip bytes of the reading plug-in; null when empty */
    uint64_t metadata_size;
    const unsigned char* epub_original; /* original EPUB archive bytes; null when empty */
    uint64_t epub_original_size;
    const char* epub_opf_path;         /* package document path; empty when unset; never null */
    const char* image_scheme;          /* scheme of the image resources; empty when unset */
    const EditorRichImage* images;     /* null when there are none */
    uint64_t image_count;
    const EditorRichChapterW* chapters; /* null when there are none */
    uint64_t chapter_count;
    const char* target_extension;      /* extension being written, lower case, no dot */
} EditorRichDocument;

/* A chapter start of a rich read result (HTML results only). */
typedef struct EditorRichChapter {
    uint32_t offset;   /* byte offset into text where the chapter's HTML begins */
    const char* title; /* UTF-8; may be null */
} EditorRichChapter;

/* What rich_read and recovery_apply fill. The plug-in zeroes the record first.
 * The host calls free_result only after a call that returned 0; after a
 * failed call the plug-in has already released its own allocations. */
typedef struct EditorRichResult {
    uint32_t kind;                   /* EDITOR_RICH_KIND_HTML or EDITOR_RICH_KIND_PLAIN */
    const char* text;                /* UTF-8, not NUL-terminated */
    uint64_t text_len;               /* bytes in text */
    const char* format_key;          /* static string of the plug-in; null for plain text */
    const EditorRichImage* images;
    uint64_t image_count;
    const EditorRichChapter* chapters; /* ascending offsets within text */
    uint64_t chapter_count;
    const unsigned char* metadata;   /* raw metadata block of the source */
    uint64_t metadata_len;
    const unsigned char* source;     /* the whole source file, kept for rewriting (EPUB) */
    uint64_t source_len;
    const char* package_path;        /* package document path in the archive, not NUL-terminated */
    uint64_t package_path_len;
    void (*free_result)(struct EditorRichResult* self);
} EditorRichResult;

/* ---- Images ---------------------------------------------------------------------- */

/* What the host lends to image_read; may be passed as null. */
typedef struct EditorImageRequest {
    uint64_t max_pixels; /* most width x height accepted; 0 = no limit */
} EditorImageRequest;

/* What image_read fills: RGBA8888 rows, top to bottom, no gaps. Zeroed by the
 * host first; released through free_image after the host copied the pixels. */
typedef struct EditorImageResult {
    uint32_t width;
    uint32_t height;
    uint64_t stride;         /* bytes per row, width x 4 */
    unsigned char* pixels;
    uint64_t pixels_size;    /* stride x height */
    int32_t full_width;      /* size of the picture as displayed, before scaling */
    int32_t full_height;
    const char* format;      /* source format name in upper case, such as "PNG" */
    void (*free_image)(struct EditorImageResult* self);
} EditorImageResult;

/* ---- Language servers ------------------------------------------------------------ */

/* A running language server; opaque to the host. */
typedef struct EditorLspServer EditorLspServer;

/* What the host lends to lsp_start. No field is null: an empty value is an
 * empty string. */
typedef struct EditorLspConfig {
    const char* command;              /* the server program */
    const char* compile_commands_dir; /* folder of compile_commands.json, or empty */
    const char* root;                 /* the workspace root, or empty */
} EditorLspConfig;

/* One diagnostic: positions are bytes of the UTF-8 text last sent. */
typedef struct EditorDiagnostic {
    uint64_t line;     /* 0-based document line */
    uint64_t column;   /* byte offset within the line */
    uint64_t length;   /* bytes, at least 1 */
    uint32_t severity; /* EDITOR_DIAGNOSTIC_ERROR or EDITOR_DIAGNOSTIC_WARNING */
    uint32_t reserved; /* 0 */
} EditorDiagnostic;

/* Receives diagnostics for one document; `items` is valid only during the
 * call and a null path counts as empty. */
typedef void (*EditorDiagnosticSink)(void* user, const char* path, const EditorDiagnostic* items,
                                     size_t count);

/* ---- Project configuration ---------------------------------------------------------- */

/* What the host lends to project_config_ensure. */
typedef struct EditorProjectConfigRequest {
    const char* root; /* the language-server root folder; never null */
    const char* file; /* the current tab's file, or empty; never null */
    int32_t force;    /* 1: rewrite even when nothing changed */
} EditorProjectConfigRequest;

/* ---- Version control ----------------------------------------------------------------- */

/* One changed file of a working tree. */
typedef struct EditorVcsChange {
    const char* path;         /* relative to the repository root, '/'-separated; null reads as empty */
    uint32_t index_status;    /* EDITOR_VCS_STATUS_ */
    uint32_t worktree_status; /* EDITOR_VCS_STATUS_; 0 = no change on that side */
} EditorVcsChange;

/* What vcs_status returns; released through vcs_free_status. */
typedef struct EditorVcsChangeList {
    const EditorVcsChange* items;
    uint64_t count;
} EditorVcsChangeList;

/* One row of a side-by-side difference. */
typedef struct EditorSideBySideRow {
    uint32_t kind;        /* EDITOR_DIFF_ROW_ */
    int64_t left_line;    /* 1-based old-side line; below 1 means none */
    int64_t right_line;   /* 1-based new-side line; below 1 means none */
    const char* text;     /* the line without terminator; null means empty */
    const int32_t* spans; /* span_count pairs (start, length): changed bytes of text */
    uint64_t span_count;
} EditorSideBySideRow;

/* What vcs_diff returns as its first output; released through vcs_free_diff. */
typedef struct EditorSideBySideDiff {
    const EditorSideBySideRow* rows; /* may be anything when row_count is 0 */
    uint64_t row_count;
    int32_t added;     /* added lines */
    int32_t removed;   /* removed lines */
    char revision[16]; /* HEAD revision label, NUL-padded; all 16 bytes used when no NUL */
} EditorSideBySideDiff;

/* One hunk, in unified-diff numbering. */
typedef struct EditorVcsHunk {
    int32_t old_start;
    int32_t old_count;
    int32_t new_start;
    int32_t new_count;
    const char* header; /* the "@@ ... @@" header line; null means empty */
} EditorVcsHunk;

/* What vcs_diff returns as its second output; released through vcs_free_hunks. */
typedef struct EditorVcsHunkList {
    const EditorVcsHunk* hunks;
    uint64_t count;
} EditorVcsHunkList;

/* One changed-line range of an open file's text (vcs_line_hunks). */
typedef struct EditorVcsLineHunk {
    uint32_t kind;       /* EDITOR_VCS_LINE_ */
    uint32_t reserved;
    uint64_t first_line; /* 0-based, in the text passed */
    uint64_t line_count;
} EditorVcsLineHunk;

/* The committed text of the change at a line (vcs_peek); zeroed by the caller
 * and released through vcs_free_peek after every call. */
typedef struct EditorVcsPeek {
    uint32_t kind;        /* EDITOR_VCS_LINE_ */
    uint32_t first_line;  /* 0-based, in the text passed */
    uint32_t line_count;
    uint32_t reserved;
    const char* base_text; /* the replaced lines, each ending in "\n"; owned by the provider */
    char revision[16];     /* UTF-8, NUL-padded; all 16 bytes used when no NUL */
} EditorVcsPeek;

/* ---- The descriptor ---------------------------------------------------------------- */

/* What editor_plugin_register returns: 448 bytes, every field 8 bytes apart.
 * Entries that may be null are skipped by the host. */
typedef struct EditorPluginInfo {
    uint32_t api_version;    /* must be EDITOR_PLUGIN_API_VERSION */
    const char* id;          /* unique reverse-domain id; duplicates are refused */
    const char* name;        /* display name */
    const char* version;     /* may be null */
    const char* author;      /* may be null; not read by the host */
    const char* description; /* one line; may be null */
    uint32_t capabilities;   /* EDITOR_CAP_ bits */

    /* Called once after the descriptor is accepted; non-zero refuses the
     * plug-in. May be null. */
    int (*initialize)(const EditorHost* host);
    /* Called once before the file is unloaded, newest plug-in first. May be
     * null. */
    void (*shutdown)(void);

    /* Plain formats. The list is also the fallback list of the rich, image and
     * syntax finders. read gets the file's text decoded to UTF-8 and returns
     * the text to edit; write gets the edited text and returns the format's
     * text as UTF-8. */
    const char* const* supported_extensions;
    int (*read)(const unsigned char* utf8, size_t len, EditorBuffer* out);
    int (*write)(const char* utf8, size_t len, EditorBuffer* out);

    /* Syntax. syntax_languages is tried before supported_extensions. spans are
     * relative to `text`; `base` is its offset in the document. The array is
     * released through free_spans whenever it is not null. */
    const char* const* syntax_languages;
    EditorSyntaxState* (*syntax_create)(const char* language);
    void (*syntax_destroy)(EditorSyntaxState* state); /* must accept null */
    int (*tokenize)(EditorSyntaxState* state, const char* text, size_t len, size_t base,
                    EditorCancelFn cancelled, void* user, EditorTokenSpan** out_spans,
                    size_t* out_count);
    void (*free_spans)(EditorTokenSpan* spans);

    /* Version control. */
    int (*vcs_line_hunks)(const char* path, const char* text, size_t len, EditorVcsLineHunk** out,
                          size_t* out_count);
    void (*vcs_free_line_hunks)(EditorVcsLineHunk* hunks);
    int (*vcs_file_status)(const char* path, int* out_status);
    /* The branch name as a NUL-terminated string in the buffer. */
    int (*vcs_branch)(const char* root, EditorBuffer* out);
    void (*vcs_reserved)(void); /* never read; leave null */
    void (*vcs_free_diff)(EditorSideBySideDiff* diff);
    int (*vcs_status)(const char* root, EditorVcsChangeList** out);
    void (*vcs_free_status)(EditorVcsChangeList* list);
    int (*vcs_stage)(const char* path);
    int (*vcs_unstage)(const char* path);
    /* EDITOR_ERR_NOTHING_STAGED and EDITOR_ERR_NO_IDENTITY as documented. */
    int (*vcs_commit)(const char* root, const char* message);
    int (*vcs_discard)(const char* path);
    int (*vcs_ignore)(const char* path);
    int (*vcs_diff)(const char* path, int mode, EditorSideBySideDiff** out_diff,
                    EditorVcsHunkList** out_hunks);
    void (*vcs_free_hunks)(EditorVcsHunkList* hunks);
    int (*vcs_apply_hunk)(const char* path, int mode, int hunk_index);
    int (*vcs_peek)(const char* path, const char* text, size_t len, int line, EditorVcsPeek* out);
    void (*vcs_free_peek)(EditorVcsPeek* peek);

    /* Rich documents. rich_extensions is tried before supported_extensions. */
    const char* const* rich_extensions;
    int (*rich_read)(const unsigned char* data, size_t len, EditorRichResult* out);
    uint32_t rich_features; /* EDITOR_RICH_FEATURE_ bits; 0 means all */
    int (*rich_write)(const EditorRichDocument* doc, EditorBuffer* out);

    /* Language servers. lsp_start returns null on failure. */
    EditorLspServer* (*lsp_start)(const EditorLspConfig* config, EditorDiagnosticSink sink,
                                  void* user);
    void (*lsp_stop)(EditorLspServer* server);
    int (*lsp_handles_ext)(EditorLspServer* server, const char* ext); /* 1 or 0 */
    void (*lsp_did_open)(EditorLspServer* server, const char* path, const char* language,
                         const char* text, size_t len);
    void (*lsp_did_change)(EditorLspServer* server, const char* path, const char* text,
                           size_t len);
    void (*lsp_did_close)(EditorLspServer* server, const char* path);

    /* Project configuration: returns an EDITOR_PROJECT_CONFIG_ result. */
    int (*project_config_ensure)(const EditorProjectConfigRequest* request);

    uint32_t paragraph_styles; /* EDITOR_PARAGRAPH_STYLE_ bits */
    const char* format_key;    /* scheme of the document's image resources; null means empty */

    /* Syntax structure (with EDITOR_CAP_SYNTAX_STRUCTURE). structure_nodes
     * describes the text of the state's last tokenize; free_structure
     * releases it. structure_chains writes, for point i, up to max_depth
     * ranges from the innermost outwards into the i-th block of max_depth
     * records of the host's out_ranges, and their number into out_counts[i]. */
    int (*structure_nodes)(EditorSyntaxState* state, EditorStructureNode** out_nodes,
                           size_t* out_count);
    void (*free_structure)(EditorStructureNode* nodes, size_t count);
    int (*structure_chains)(EditorSyntaxState* state, const size_t* points, size_t point_count,
                            size_t max_depth, EditorByteRange* out_ranges, size_t* out_counts);

    /* Images. image_extensions is tried before supported_extensions. */
    const char* const* image_extensions;
    int (*image_read)(const unsigned char* data, size_t len, const EditorImageRequest* request,
                      EditorImageResult* out);

    /* A static UTF-8 JSON theme document (not a function); one per plug-in. */
    const char* theme_json;

    /* Recovery of unsaved rich edits. recovery_diff writes a compact diff from
     * the file's base bytes to the edited document. recovery_apply re-reads the
     * base with such a diff applied; on EDITOR_ERR_PATCH_MISMATCH it stores
     * the index of the hunk that does not apply through failed_hunk. */
    int (*recovery_diff)(const unsigned char* base, size_t base_len, const EditorRichDocument* doc,
                         EditorBuffer* out);
    int (*recovery_apply)(const unsigned char* base, size_t base_len, const unsigned char* diff,
                          size_t diff_len, EditorRichResult* out, size_t* failed_hunk);
} EditorPluginInfo;

/* ---- The entry point ---------------------------------------------------------------- */

/* The one function a plug-in file exports. It returns the address of the
 * plug-in's constant descriptor; null refuses the load. */
typedef const EditorPluginInfo* (*EditorPluginRegisterFn)(void);

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void);

#ifdef __cplusplus
}
#endif

#include "editor_plugin_api_layout.h"

#endif /* EDITOR_PLUGIN_API_H */
