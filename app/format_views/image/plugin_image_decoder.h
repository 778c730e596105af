// Decoding a picture file through an image plug-in. The program knows no
// image format itself: it hands the file's bytes to the plug-in's
// image_read, asking for at most kMaxImagePixels, and copies the RGBA8888
// rows of a sound answer into an image of its own before the plug-in's
// memory is released. The plug-in is outside code, so its answer is read
// only within the block it says it handed over.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace editor {
struct LoadedPlugin;
}

namespace zun_app {

// The largest picture file that is read; one byte more is refused unread.
inline constexpr uint64_t kMaxImageFileBytes = 128'000'000;
// The most pixels (width x height) asked of and accepted from a plug-in.
inline constexpr uint64_t kMaxImagePixels = 32'000'000;

struct DecodedPicture {
    // The picture as RGBA8888, the host's own copy; null on failure.
    QImage image;
    // The picture's size in the file, before the plug-in scaled it.
    QSize source_size{-1, -1};
    // Every pixel's alpha is 255.
    bool opaque = false;
    // Why it failed, in plain English; empty on success.
    std::string failure;
};

// Whether the answer's rows lie within its block: pixels set, width and
// height at least 1 and at most kMaxImagePixels together, a stride of at
// least 4 x width bytes, and a size of at least stride x (height - 1) +
// 4 x width bytes (the last row needs only its pixels), all computed in 64
// bits without wrapping.
bool image_answer_sound(const EditorImageResult& answer);

// Reads the regular file at `path` (a FIFO or device fails at once, a file
// over kMaxImageFileBytes before it is read) and decodes it through
// `plugin`, which must offer image_read with its capability bit. The
// plug-in's release function runs whenever it set one, after the copy, also
// for an answer that is refused or a call that failed.
DecodedPicture decode_picture_file(const editor::LoadedPlugin* plugin, const std::filesystem::path& path);

}  // namespace zun_app
