/*
 * Compile-time pins of the plug-in interface: the size and every field offset
 * of each record, and the value of every constant. Included at the end of
 * editor_plugin_api.h, so the host and every plug-in built as C11 or C++
 * check that their compiler lays the records out as the interface says.
 */
#ifndef EDITOR_PLUGIN_API_LAYOUT_H
#define EDITOR_PLUGIN_API_LAYOUT_H

#include <stddef.h>

#if defined(__cplusplus)
#define EDITOR_ABI_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define EDITOR_ABI_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#ifdef EDITOR_ABI_STATIC_ASSERT

#define EDITOR_ABI_SIZE(type, n) EDITOR_ABI_STATIC_ASSERT(sizeof(type) == (n), #type " must be " #n " bytes")
#define EDITOR_ABI_OFFSET(type, field, n) \
    EDITOR_ABI_STATIC_ASSERT(offsetof(type, field) == (n), #type "." #field " must be at byte " #n)
#define EDITOR_ABI_VALUE(name, v) EDITOR_ABI_STATIC_ASSERT((name) == (v), #name " must be " #v)

/* The interface is defined for 64-bit targets only. */
EDITOR_ABI_STATIC_ASSERT(sizeof(void*) == 8, "the plug-in interface needs 64-bit pointers");
EDITOR_ABI_STATIC_ASSERT(sizeof(size_t) == 8, "the plug-in interface needs a 64-bit size_t");
EDITOR_ABI_STATIC_ASSERT(sizeof(int) == 4, "the plug-in interface needs a 32-bit int");
EDITOR_ABI_SIZE(EditorLogLevel, 4);

/* ---- Constants ---- */
EDITOR_ABI_VALUE(EDITOR_PLUGIN_API_VERSION, 19);

EDITOR_ABI_VALUE(EDITOR_CAP_FORMAT_READER, 0x1u);
EDITOR_ABI_VALUE(EDITOR_CAP_FORMAT_WRITER, 0x2u);
EDITOR_ABI_VALUE(EDITOR_CAP_SYNTAX, 0x4u);
EDITOR_ABI_VALUE(EDITOR_CAP_THEME, 0x8u);
EDITOR_ABI_VALUE(EDITOR_CAP_TOOL, 0x10u);
EDITOR_ABI_VALUE(EDITOR_CAP_RENDERER, 0x20u);
EDITOR_ABI_VALUE(EDITOR_CAP_VCS, 0x40u);
EDITOR_ABI_VALUE(EDITOR_CAP_RICH_READER, 0x80u);
EDITOR_ABI_VALUE(EDITOR_CAP_RICH_WRITER, 0x100u);
EDITOR_ABI_VALUE(EDITOR_CAP_LSP, 0x200u);
EDITOR_ABI_VALUE(EDITOR_CAP_PROJECT_CONFIG, 0x400u);
EDITOR_ABI_VALUE(EDITOR_CAP_SYNTAX_STRUCTURE, 0x800u);
EDITOR_ABI_VALUE(EDITOR_CAP_IMAGE_READER, 0x1000u);
EDITOR_ABI_VALUE(EDITOR_CAP_RECOVERY, 0x2000u);

EDITOR_ABI_VALUE(EDITOR_OK, 0);
EDITOR_ABI_VALUE(EDITOR_ERR_INVALID, -3);
EDITOR_ABI_VALUE(EDITOR_ERR_IO, -4);
EDITOR_ABI_VALUE(EDITOR_ERR_FAILED, -5);
EDITOR_ABI_VALUE(EDITOR_ERR_NO_MEMORY, -6);
EDITOR_ABI_VALUE(EDITOR_ERR_NOTHING_STAGED, -7);
EDITOR_ABI_VALUE(EDITOR_ERR_NO_IDENTITY, -8);
EDITOR_ABI_VALUE(EDITOR_ERR_PATCH_MISMATCH, -9);

EDITOR_ABI_VALUE(EDITOR_LOG_DEBUG, 0);
EDITOR_ABI_VALUE(EDITOR_LOG_INFO, 1);
EDITOR_ABI_VALUE(EDITOR_LOG_WARN, 2);
EDITOR_ABI_VALUE(EDITOR_LOG_ERROR, 3);

EDITOR_ABI_VALUE(EDITOR_RICH_FEATURE_UNDERLINE, 0x1u);
EDITOR_ABI_VALUE(EDITOR_RICH_FEATURE_ALIGNMENT, 0x2u);
EDITOR_ABI_VALUE(EDITOR_RICH_FEATURE_LISTS, 0x4u);
EDITOR_ABI_VALUE(EDITOR_RICH_FEATURES_NONE, 0x80000000u);
EDITOR_ABI_VALUE(EDITOR_PARAGRAPH_STYLE_QUOTE, 0x1u);
EDITOR_ABI_VALUE(EDITOR_PARAGRAPH_STYLE_CODE, 0x2u);
EDITOR_ABI_VALUE(EDITOR_RICH_KIND_PLAIN, 0u);
EDITOR_ABI_VALUE(EDITOR_RICH_KIND_HTML, 1u);

EDITOR_ABI_VALUE(EDITOR_VCS_STATUS_NONE, 0);
EDITOR_ABI_VALUE(EDITOR_VCS_STATUS_MODIFIED, 1);
EDITOR_ABI_VALUE(EDITOR_VCS_STATUS_ADDED, 2);
EDITOR_ABI_VALUE(EDITOR_VCS_STATUS_DELETED, 3);
EDITOR_ABI_VALUE(EDITOR_VCS_STATUS_UNTRACKED, 4);
EDITOR_ABI_VALUE(EDITOR_VCS_STATUS_OTHER, 5);
EDITOR_ABI_VALUE(EDITOR_VCS_DIFF_WORKTREE, 0);
EDITOR_ABI_VALUE(EDITOR_VCS_DIFF_STAGED, 1);
EDITOR_ABI_VALUE(EDITOR_VCS_HUNK_STAGE, 0);
EDITOR_ABI_VALUE(EDITOR_VCS_HUNK_UNSTAGE, 1);
EDITOR_ABI_VALUE(EDITOR_VCS_HUNK_DISCARD, 2);
EDITOR_ABI_VALUE(EDITOR_VCS_LINE_ADDED, 0u);
EDITOR_ABI_VALUE(EDITOR_VCS_LINE_MODIFIED, 1u);
EDITOR_ABI_VALUE(EDITOR_VCS_LINE_DELETED, 2u);
EDITOR_ABI_VALUE(EDITOR_DIFF_ROW_CONTEXT, 0u);
EDITOR_ABI_VALUE(EDITOR_DIFF_ROW_ADDED, 1u);
EDITOR_ABI_VALUE(EDITOR_DIFF_ROW_REMOVED, 2u);
EDITOR_ABI_VALUE(EDITOR_DIAGNOSTIC_ERROR, 0u);
EDITOR_ABI_VALUE(EDITOR_DIAGNOSTIC_WARNING, 1u);
EDITOR_ABI_VALUE(EDITOR_PROJECT_CONFIG_NOTHING_TO_DO, 0);
EDITOR_ABI_VALUE(EDITOR_PROJECT_CONFIG_CURRENT, 1);
EDITOR_ABI_VALUE(EDITOR_PROJECT_CONFIG_WRITTEN, 2);
EDITOR_ABI_VALUE(EDITOR_PROJECT_CONFIG_NO_PROJECT_FILES, 3);
EDITOR_ABI_VALUE(EDITOR_PROJECT_CONFIG_FAILED, 4);

/* ---- Records ---- */
EDITOR_ABI_SIZE(EditorHost, 16);
EDITOR_ABI_OFFSET(EditorHost, api_version, 0);
EDITOR_ABI_OFFSET(EditorHost, log, 8);

EDITOR_ABI_SIZE(EditorBuffer, 32);
EDITOR_ABI_OFFSET(EditorBuffer, data, 0);
EDITOR_ABI_OFFSET(EditorBuffer, size, 8);
EDITOR_ABI_OFFSET(EditorBuffer, capacity, 16);
EDITOR_ABI_OFFSET(EditorBuffer, free, 24);

EDITOR_ABI_SIZE(EditorTokenSpan, 24);
EDITOR_ABI_OFFSET(EditorTokenSpan, start, 0);
EDITOR_ABI_OFFSET(EditorTokenSpan, length, 8);
EDITOR_ABI_OFFSET(EditorTokenSpan, syntax_class, 16);

EDITOR_ABI_SIZE(EditorStructureNode, 48);
EDITOR_ABI_OFFSET(EditorStructureNode, extent, 0);
EDITOR_ABI_OFFSET(EditorStructureNode, start_line, 16);
EDITOR_ABI_OFFSET(EditorStructureNode, end_line, 24);
EDITOR_ABI_OFFSET(EditorStructureNode, parent, 32);
EDITOR_ABI_OFFSET(EditorStructureNode, kind, 36);
EDITOR_ABI_OFFSET(EditorStructureNode, label, 40);

EDITOR_ABI_SIZE(EditorByteRange, 16);
EDITOR_ABI_OFFSET(EditorByteRange, start, 0);
EDITOR_ABI_OFFSET(EditorByteRange, end, 8);

EDITOR_ABI_SIZE(EditorRichImage, 32);
EDITOR_ABI_OFFSET(EditorRichImage, name, 0);
EDITOR_ABI_OFFSET(EditorRichImage, mime, 8);
EDITOR_ABI_OFFSET(EditorRichImage, data, 16);
EDITOR_ABI_OFFSET(EditorRichImage, size, 24);

EDITOR_ABI_SIZE(EditorRichChapterW, 16);
EDITOR_ABI_OFFSET(EditorRichChapterW, block, 0);
EDITOR_ABI_OFFSET(EditorRichChapterW, title, 8);

EDITOR_ABI_SIZE(EditorRichDocument, 112);
EDITOR_ABI_OFFSET(EditorRichDocument, html, 0);
EDITOR_ABI_OFFSET(EditorRichDocument, html_size, 8);
EDITOR_ABI_OFFSET(EditorRichDocument, title, 16);
EDITOR_ABI_OFFSET(EditorRichDocument, metadata, 24);
EDITOR_ABI_OFFSET(EditorRichDocument, metadata_size, 32);
EDITOR_ABI_OFFSET(EditorRichDocument, epub_original, 40);
EDITOR_ABI_OFFSET(EditorRichDocument, epub_original_size, 48);
EDITOR_ABI_OFFSET(EditorRichDocument, epub_opf_path, 56);
EDITOR_ABI_OFFSET(EditorRichDocument, image_scheme, 64);
EDITOR_ABI_OFFSET(EditorRichDocument, images, 72);
EDITOR_ABI_OFFSET(EditorRichDocument, image_count, 80);
EDITOR_ABI_OFFSET(EditorRichDocument, chapters, 88);
EDITOR_ABI_OFFSET(EditorRichDocument, chapter_count, 96);
EDITOR_ABI_OFFSET(EditorRichDocument, target_extension, 104);

EDITOR_ABI_SIZE(EditorRichChapter, 16);
EDITOR_ABI_OFFSET(EditorRichChapter, offset, 0);
EDITOR_ABI_OFFSET(EditorRichChapter, title, 8);

EDITOR_ABI_SIZE(EditorRichResult, 120);
EDITOR_ABI_OFFSET(EditorRichResult, kind, 0);
EDITOR_ABI_OFFSET(EditorRichResult, text, 8);
EDITOR_ABI_OFFSET(EditorRichResult, text_len, 16);
EDITOR_ABI_OFFSET(EditorRichResult, format_key, 24);
EDITOR_ABI_OFFSET(EditorRichResult, images, 32);
EDITOR_ABI_OFFSET(EditorRichResult, image_count, 40);
EDITOR_ABI_OFFSET(EditorRichResult, chapters, 48);
EDITOR_ABI_OFFSET(EditorRichResult, chapter_count, 56);
EDITOR_ABI_OFFSET(EditorRichResult, metadata, 64);
EDITOR_ABI_OFFSET(EditorRichResult, metadata_len, 72);
EDITOR_ABI_OFFSET(EditorRichResult, source, 80);
EDITOR_ABI_OFFSET(EditorRichResult, source_len, 88);
EDITOR_ABI_OFFSET(EditorRichResult, package_path, 96);
EDITOR_ABI_OFFSET(EditorRichResult, package_path_len, 104);
EDITOR_ABI_OFFSET(EditorRichResult, free_result, 112);

EDITOR_ABI_SIZE(EditorImageRequest, 8);
EDITOR_ABI_OFFSET(EditorImageRequest, max_pixels, 0);

EDITOR_ABI_SIZE(EditorImageResult, 56);
EDITOR_ABI_OFFSET(EditorImageResult, width, 0);
EDITOR_ABI_OFFSET(EditorImageResult, height, 4);
EDITOR_ABI_OFFSET(EditorImageResult, stride, 8);
EDITOR_ABI_OFFSET(EditorImageResult, pixels, 16);
EDITOR_ABI_OFFSET(EditorImageResult, pixels_size, 24);
EDITOR_ABI_OFFSET(EditorImageResult, full_width, 32);
EDITOR_ABI_OFFSET(EditorImageResult, full_height, 36);
EDITOR_ABI_OFFSET(EditorImageResult, format, 40);
EDITOR_ABI_OFFSET(EditorImageResult, free_image, 48);

EDITOR_ABI_SIZE(EditorLspConfig, 24);
EDITOR_ABI_OFFSET(EditorLspConfig, command, 0);
EDITOR_ABI_OFFSET(EditorLspConfig, compile_commands_dir, 8);
EDITOR_ABI_OFFSET(EditorLspConfig, root, 16);

EDITOR_ABI_SIZE(EditorDiagnostic, 32);
EDITOR_ABI_OFFSET(EditorDiagnostic, line, 0);
EDITOR_ABI_OFFSET(EditorDiagnostic, column, 8);
EDITOR_ABI_OFFSET(EditorDiagnostic, length, 16);
EDITOR_ABI_OFFSET(EditorDiagnostic, severity, 24);
EDITOR_ABI_OFFSET(EditorDiagnostic, reserved, 28);

EDITOR_ABI_SIZE(EditorProjectConfigRequest, 24);
EDITOR_ABI_OFFSET(EditorProjectConfigRequest, root, 0);
EDITOR_ABI_OFFSET(EditorProjectConfigRequest, file, 8);
EDITOR_ABI_OFFSET(EditorProjectConfigRequest, force, 16);

EDITOR_ABI_SIZE(EditorVcsChange, 16);
EDITOR_ABI_OFFSET(EditorVcsChange, path, 0);
EDITOR_ABI_OFFSET(EditorVcsChange, index_status, 8);
EDITOR_ABI_OFFSET(EditorVcsChange, worktree_status, 12);

EDITOR_ABI_SIZE(EditorVcsChangeList, 16);
EDITOR_ABI_OFFSET(EditorVcsChangeList, items, 0);
EDITOR_ABI_OFFSET(EditorVcsChangeList, count, 8);

EDITOR_ABI_SIZE(EditorSideBySideRow, 48);
EDITOR_ABI_OFFSET(EditorSideBySideRow, kind, 0);
EDITOR_ABI_OFFSET(EditorSideBySideRow, left_line, 8);
EDITOR_ABI_OFFSET(EditorSideBySideRow, right_line, 16);
EDITOR_ABI_OFFSET(EditorSideBySideRow, text, 24);
EDITOR_ABI_OFFSET(EditorSideBySideRow, spans, 32);
EDITOR_ABI_OFFSET(EditorSideBySideRow, span_count, 40);

EDITOR_ABI_SIZE(EditorSideBySideDiff, 40);
EDITOR_ABI_OFFSET(EditorSideBySideDiff, rows, 0);
EDITOR_ABI_OFFSET(EditorSideBySideDiff, row_count, 8);
EDITOR_ABI_OFFSET(EditorSideBySideDiff, added, 16);
EDITOR_ABI_OFFSET(EditorSideBySideDiff, removed, 20);
EDITOR_ABI_OFFSET(EditorSideBySideDiff, revision, 24);

EDITOR_ABI_SIZE(EditorVcsHunk, 24);
EDITOR_ABI_OFFSET(EditorVcsHunk, old_start, 0);
EDITOR_ABI_OFFSET(EditorVcsHunk, old_count, 4);
EDITOR_ABI_OFFSET(EditorVcsHunk, new_start, 8);
EDITOR_ABI_OFFSET(EditorVcsHunk, new_count, 12);
EDITOR_ABI_OFFSET(EditorVcsHunk, header, 16);

EDITOR_ABI_SIZE(EditorVcsHunkList, 16);
EDITOR_ABI_OFFSET(EditorVcsHunkList, hunks, 0);
EDITOR_ABI_OFFSET(EditorVcsHunkList, count, 8);

EDITOR_ABI_SIZE(EditorVcsLineHunk, 24);
EDITOR_ABI_OFFSET(EditorVcsLineHunk, kind, 0);
EDITOR_ABI_OFFSET(EditorVcsLineHunk, reserved, 4);
EDITOR_ABI_OFFSET(EditorVcsLineHunk, first_line, 8);
EDITOR_ABI_OFFSET(EditorVcsLineHunk, line_count, 16);

EDITOR_ABI_SIZE(EditorVcsPeek, 40);
EDITOR_ABI_OFFSET(EditorVcsPeek, kind, 0);
EDITOR_ABI_OFFSET(EditorVcsPeek, first_line, 4);
EDITOR_ABI_OFFSET(EditorVcsPeek, line_count, 8);
EDITOR_ABI_OFFSET(EditorVcsPeek, reserved, 12);
EDITOR_ABI_OFFSET(EditorVcsPeek, base_text, 16);
EDITOR_ABI_OFFSET(EditorVcsPeek, revision, 24);

EDITOR_ABI_SIZE(EditorPluginInfo, 448);
EDITOR_ABI_OFFSET(EditorPluginInfo, api_version, 0);
EDITOR_ABI_OFFSET(EditorPluginInfo, id, 8);
EDITOR_ABI_OFFSET(EditorPluginInfo, name, 16);
EDITOR_ABI_OFFSET(EditorPluginInfo, version, 24);
EDITOR_ABI_OFFSET(EditorPluginInfo, author, 32);
EDITOR_ABI_OFFSET(EditorPluginInfo, description, 40);
EDITOR_ABI_OFFSET(EditorPluginInfo, capabilities, 48);
EDITOR_ABI_OFFSET(EditorPluginInfo, initialize, 56);
EDITOR_ABI_OFFSET(EditorPluginInfo, shutdown, 64);
EDITOR_ABI_OFFSET(EditorPluginInfo, supported_extensions, 72);
EDITOR_ABI_OFFSET(EditorPluginInfo, read, 80);
EDITOR_ABI_OFFSET(EditorPluginInfo, write, 88);
EDITOR_ABI_OFFSET(EditorPluginInfo, syntax_languages, 96);
EDITOR_ABI_OFFSET(EditorPluginInfo, syntax_create, 104);
EDITOR_ABI_OFFSET(EditorPluginInfo, syntax_destroy, 112);
EDITOR_ABI_OFFSET(EditorPluginInfo, tokenize, 120);
EDITOR_ABI_OFFSET(EditorPluginInfo, free_spans, 128);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_line_hunks, 136);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_free_line_hunks, 144);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_file_status, 152);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_branch, 160);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_reserved, 168);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_free_diff, 176);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_status, 184);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_free_status, 192);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_stage, 200);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_unstage, 208);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_commit, 216);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_discard, 224);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_ignore, 232);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_diff, 240);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_free_hunks, 248);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_apply_hunk, 256);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_peek, 264);
EDITOR_ABI_OFFSET(EditorPluginInfo, vcs_free_peek, 272);
EDITOR_ABI_OFFSET(EditorPluginInfo, rich_extensions, 280);
EDITOR_ABI_OFFSET(EditorPluginInfo, rich_read, 288);
EDITOR_ABI_OFFSET(EditorPluginInfo, rich_features, 296);
EDITOR_ABI_OFFSET(EditorPluginInfo, rich_write, 304);
EDITOR_ABI_OFFSET(EditorPluginInfo, lsp_start, 312);
EDITOR_ABI_OFFSET(EditorPluginInfo, lsp_stop, 320);
EDITOR_ABI_OFFSET(EditorPluginInfo, lsp_handles_ext, 328);
EDITOR_ABI_OFFSET(EditorPluginInfo, lsp_did_open, 336);
EDITOR_ABI_OFFSET(EditorPluginInfo, lsp_did_change, 344);
EDITOR_ABI_OFFSET(EditorPluginInfo, lsp_did_close, 352);
EDITOR_ABI_OFFSET(EditorPluginInfo, project_config_ensure, 360);
EDITOR_ABI_OFFSET(EditorPluginInfo, paragraph_styles, 368);
EDITOR_ABI_OFFSET(EditorPluginInfo, format_key, 376);
EDITOR_ABI_OFFSET(EditorPluginInfo, structure_nodes, 384);
EDITOR_ABI_OFFSET(EditorPluginInfo, free_structure, 392);
EDITOR_ABI_OFFSET(EditorPluginInfo, structure_chains, 400);
EDITOR_ABI_OFFSET(EditorPluginInfo, image_extensions, 408);
EDITOR_ABI_OFFSET(EditorPluginInfo, image_read, 416);
EDITOR_ABI_OFFSET(EditorPluginInfo, theme_json, 424);
EDITOR_ABI_OFFSET(EditorPluginInfo, recovery_diff, 432);
EDITOR_ABI_OFFSET(EditorPluginInfo, recovery_apply, 440);

#undef EDITOR_ABI_SIZE
#undef EDITOR_ABI_OFFSET
#undef EDITOR_ABI_VALUE

#endif /* EDITOR_ABI_STATIC_ASSERT */
#undef EDITOR_ABI_STATIC_ASSERT

#endif /* EDITOR_PLUGIN_API_LAYOUT_H */
