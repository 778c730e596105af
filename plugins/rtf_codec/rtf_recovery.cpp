// The recovery channel: the patch from the file on disk to the document as
// this plug-in writes it now, and that patch applied to the file again.
#include <new>
#include <string>
#include <string_view>

#include "editor/patch/text_patch.h"
#include "plugin_guard.h"
#include "plugin_output.h"
#include "richtext/rtf_reader.h"
#include "rtf_codec.h"

namespace rtf_codec {
namespace {

// The index of the first hunk that locate() finds no place for. Hunks are
// placed in order and one that is missing leaves the state for the next
// unchanged, so a prefix of the hunks has a missing hunk exactly when the
// first missing index lies inside it.
size_t first_unplaced(std::string_view text, std::span<const editor::patch::Hunk> hunks) {
    size_t low = 0;  // the first `low` hunks all find a place
    size_t high = hunks.size();  // the first `high` hunks do not
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (editor::patch::locate(text, hunks.first(middle)).missing == 0) low = middle;
        else high = middle;
    }
    return low;
}

}  // namespace

int rtf_recovery_diff(const unsigned char* base, size_t base_len, const EditorRichDocument* doc,
                      EditorBuffer* out) {
    if (!doc || !out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    const char* base_bytes = reinterpret_cast<const char*>(base);
    if (!base || !richtext::looks_like_rtf(base_bytes, base_len)) return EDITOR_ERR_INVALID;
    return zun_plugin::guarded([&] {
        const QByteArray written = write_document(*doc);
        const auto hunks = editor::patch::diff(std::string_view(base_bytes, base_len),
                                               std::string_view(written.constData(), size_t(written.size())),
                                               kPatchContext);
        std::string payload(1, char(kPayloadVersion));
        payload += editor::patch::encode(hunks);
        return zun_plugin::copy_to_buffer(payload.data(), payload.size(), out);
    });
}

int rtf_recovery_apply(const unsigned char* base, size_t base_len, const unsigned char* patch, size_t patch_len,
                       EditorRichResult* out, size_t* unplaced) {
    if (!out) return EDITOR_ERR_INVALID;
    zun_plugin::zero(out);
    if (!unplaced) return EDITOR_ERR_INVALID;
    const char* base_bytes = reinterpret_cast<const char*>(base);
    if (!base || !richtext::looks_like_rtf(base_bytes, base_len)) return EDITOR_ERR_INVALID;
    if (!patch || patch_len == 0 || patch[0] != kPayloadVersion) return EDITOR_ERR_INVALID;
    const int code = zun_plugin::guarded([&] {
        const auto hunks =
            editor::patch::decode(std::string_view(reinterpret_cast<const char*>(patch) + 1, patch_len - 1));
        if (!hunks) return EDITOR_ERR_INVALID;
        const std::string_view text(base_bytes, base_len);
        const editor::patch::LocateResult placed = editor::patch::locate(text, *hunks);
        if (placed.missing != 0) {
            *unplaced = first_unplaced(text, *hunks);
            return EDITOR_ERR_PATCH_MISMATCH;
        }
        const std::string patched = editor::patch::apply(text, *hunks, placed.positions);
        return rtf_rich_read(reinterpret_cast<const unsigned char*>(patched.data()), patched.size(), out);
    });
    if (code != EDITOR_OK) zun_plugin::free_rich_result(out);
    return code;
}

}  // namespace rtf_codec
