// The RTF plug-in: a file read into the rich editor's HTML with its
// pictures, the editor's document written back in one simple dialect, and
// the recovery channel: unsaved edits kept as a text patch (one version byte
// 0x01, then the "ZPH1" form) from the file on disk to the document written
// now, applied to the file after a crash and read like any RTF file.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "editor_plugin_api.h"

namespace rtf_codec {

inline constexpr unsigned char kPayloadVersion = 0x01;
inline constexpr uint64_t kPatchContext = 64;

int rtf_rich_read(const unsigned char* data, size_t len, EditorRichResult* out);
int rtf_rich_write(const EditorRichDocument* doc, EditorBuffer* out);
int rtf_recovery_diff(const unsigned char* base, size_t base_len, const EditorRichDocument* doc,
                      EditorBuffer* out);
// On EDITOR_ERR_PATCH_MISMATCH `*unplaced` is the index of the first hunk
// that found no place in `base`.
int rtf_recovery_apply(const unsigned char* base, size_t base_len, const unsigned char* patch, size_t patch_len,
                       EditorRichResult* out, size_t* unplaced);

const EditorPluginInfo& descriptor();

// The host's document rebuilt and written; its PNG pictures keep the bytes
// the host lends.
QByteArray write_document(const EditorRichDocument& doc);

}  // namespace rtf_codec
