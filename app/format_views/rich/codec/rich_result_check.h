// What the host accepts from a plug-in's EditorRichResult before copying a
// byte of it. Sizes are 64-bit in the record but a document block must fit a
// signed 32-bit count, so a block of 2^31 bytes or more refuses the whole
// result ("document too large"), as does a null pointer with a non-zero size
// or count ("malformed result"). Chapter offsets must not descend and must
// lie within the body; otherwise the body is shown without chapters.
#pragma once

#include <QString>

#include <cstdint>

#include "app/plugin_host/rich_result_text.h"
#include "editor/PluginAPI/editor_plugin_api.h"

namespace zun_app {

// The largest block (body, metadata, archive, package path, one picture, or
// an array of records) a result may hold.
inline constexpr uint64_t kMaxRichBlockBytes = kMaxRichTextBytes;

struct RichResultCheck {
    // Empty when the result can be used; else why it is refused.
    QString refusal;
    // False when the chapter offsets descend or pass the end of the body.
    bool chapters_usable = true;
};

RichResultCheck check_rich_result(const EditorRichResult& result);

}  // namespace zun_app
